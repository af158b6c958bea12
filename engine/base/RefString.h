#pragma once
// The engine's counted string object: a byte string held by reference counting.

#include "engine/base/Ref.h"

#include <string>

namespace engine
{

class RefString : public Ref
{
  public:
    // A new string object holding `text`, already in the autorelease pool.
    static RefString* create(std::string text = {});

    const std::string& getString() const
    {
        return text_;
    }
    const char* getCString() const
    {
        return text_.c_str();
    }
    void setString(std::string text)
    {
        text_ = std::move(text);
    }
    size_t length() const
    {
        return text_.size();
    }
    bool isEqual(const RefString* other) const
    {
        return other != nullptr && other->text_ == text_;
    }

  private:
    explicit RefString(std::string text) : text_(std::move(text))
    {
    }
    std::string text_;
};

} // namespace engine
