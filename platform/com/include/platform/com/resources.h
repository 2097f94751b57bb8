// Resources: data a component carries in its file (its type library, its
// registration script, strings, its version), each named by a type and a
// number. A component's build packs them into the section ".com_resources"
// (see ComResources.cmake); they are read from the file, as from a module
// that need not be loaded.
//
// The section holds "COMRES 1\n", then for each resource a line
// "TYPE ID SIZE\n" followed by SIZE bytes, then "END\n".
#ifndef PLATFORM_COM_RESOURCES_H_
#define PLATFORM_COM_RESOURCES_H_

#include <optional>
#include <string>
#include <string_view>

namespace com {

// The bytes of resource (type, id) of the module file at path; none when the
// file cannot be read, is not a shared object of this machine, or carries no
// such resource.
std::optional<std::string> FindModuleResource(const std::string& path, std::string_view type,
                                              int id);

}  // namespace com

#endif  // PLATFORM_COM_RESOURCES_H_
