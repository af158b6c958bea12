// The two settings-store operations of TableMatrix (declared in core/rules/TableMatrix.h): they live with
// the screens, the lowest layer that links the settings store.

#include "core/rules/TableMatrix.h"
#include "storage/UserDefaultEnc.h"

void TableMatrix::storingTableMatrixToUserDefault(const TableMatrix* matrix, const std::string& key)
{
    UserDefaultEnc::getInstance()->setStringForKey(key, matrix != nullptr ? convertMatrixToString(matrix->grid) : "");
}

TableMatrix* TableMatrix::getTableMatrixFromUserDefault(const std::string& key)
{
    const std::string text = UserDefaultEnc::getInstance()->getStringForKey(key, "");
    if (text.empty())
    {
        return nullptr;
    }
    auto* matrix = new TableMatrix();
    matrix->grid = convertStringToMatrix(text);
    return matrix;
}
