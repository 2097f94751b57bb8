// Resources: data a component carries in its file (its type library, its
// registration script, strings, its version), each named by a type and a
// number. A component's build packs them into the section ".com_resources"
// (see ComResources.cmake); they are read from the file, as from a module
// that need not be loaded, or, by the module's own code, from its loaded
// image.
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

// The bytes of resource (type, id) among resources, a section's content;
// none when it is malformed or carries no such resource.
std::optional<std::string> FindResource(std::string_view resources, std::string_view type, int id);

// The resources of the module this code is built into, as its loaded image
// holds them: they come from the same file as the code that reads them,
// whatever file the module's path names by now. The build defines it for
// each module it packs resources into.
__attribute__((visibility("hidden"))) std::string_view ThisModuleResources();

}  // namespace com

#endif  // PLATFORM_COM_RESOURCES_H_
