#pragma once
// A menu item that shows a label (any node; a Label gets the text and colour services). While
// selected it is zoomed to 1.2 × its normal scale in 0.1 s; a tap puts the scale back before the
// callback runs. A disabled item shows its label in the disabled colour. Main thread only.

#include "engine/widgets/MenuItem.h"

#include <string>

namespace engine
{

class MenuItemLabel : public MenuItem
{
  public:
    static constexpr float SELECTED_ZOOM = 1.2f;
    static constexpr float ZOOM_DURATION = 0.1f;
    static constexpr int ZOOM_ACTION_TAG = 0xC0C1;

    // `label` becomes the item's child, anchored at (0, 0); the item takes its content size.
    // nullptr for a null label.
    static MenuItemLabel* create(Node* label, Callback callback = {});
    bool initWithLabel(Node* label, Callback callback);

    // Replaces the shown node (the old one is removed).
    void setLabel(Node* label);
    Node* getLabel() const
    {
        return label_;
    }
    // Sets the text of a Label and takes its new size; ignored when the label is not a Label.
    void setString(const std::string& text);
    void setDisabledColor(const Color3B& color)
    {
        disabledColor_ = color;
    }
    const Color3B& getDisabledColor() const
    {
        return disabledColor_;
    }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

  protected:
    MenuItemLabel() = default;

  private:
    Node* label_ = nullptr; // child
    float originalScale_ = 1.0f;
    Color3B colorBackup_ = Color3B::white();
    Color3B disabledColor_{126, 126, 126};
};

} // namespace engine
