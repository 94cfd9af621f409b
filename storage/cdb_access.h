// Reading and writing CDB values by path for the scenario engine. Reads use
// FindData and never create values; writes use the typed get-or-create.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/component/ref_ptr.h"
#include "storage/cdb.h"

namespace vela_cdb {

// A new empty tree (through the interface manager when it runs).
ref_ptr<IGCDBNode> NewTree();
// A new tree holding a deep copy of source (empty for a null source).
ref_ptr<IGCDBNode> CopyTree(IGCDBNode* source);

IGCDBDataLong* FindLong(IGCDBNode* node, std::string_view path);
IGCDBDataString* FindString(IGCDBNode* node, std::string_view path);
bool HasLong(IGCDBNode* node, std::string_view path);
int32_t ReadLong(IGCDBNode* node, std::string_view path, int32_t fallback = 0);
std::string ReadString(IGCDBNode* node, std::string_view path);
void WriteLong(IGCDBNode* node, std::string_view path, int32_t value);
void WriteString(IGCDBNode* node, std::string_view path, std::string_view text);

}  // namespace vela_cdb
