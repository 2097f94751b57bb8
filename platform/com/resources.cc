/*
 * Finds a resource by type and number in a module's file without loading the module. ReadSection
 * copies the resource section out of the ELF file, and FindResource walks the entries in those
 * bytes. Malformed input and a missing resource both give nullopt, so callers cannot tell them
 * apart.
 */
#include "platform/com/resources.h"

#include <elf.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace com {

namespace {

constexpr char kSection[] = ".com_resources";
constexpr std::string_view kMagic = "COMRES 1\n";

bool ReadAt(std::ifstream& file, uint64_t offset, void* out, size_t size) {
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
  return static_cast<bool>(file);
}

std::optional<std::string> ReadSection(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  file.seekg(0, std::ios::end);
  const auto fileSize = static_cast<uint64_t>(file.tellg());
  ElfW(Ehdr) header;
  if (!ReadAt(file, 0, &header, sizeof(header))) return std::nullopt;
#if __SIZEOF_POINTER__ == 8
  constexpr unsigned char kClass = ELFCLASS64;
#else
  constexpr unsigned char kClass = ELFCLASS32;
#endif
  // The ElfW structures have the layout of this build's pointer size, so a file of the other class
  // would be misread. The index check also refuses a file with no sections.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != kClass ||
      header.e_shentsize != sizeof(ElfW(Shdr)) || header.e_shstrndx >= header.e_shnum) {
    return std::nullopt;
  }
  const uint64_t tableSize = uint64_t{header.e_shnum} * sizeof(ElfW(Shdr));
  // Comparing with the remaining size avoids adding two numbers from the file, whose sum could
  // wrap around.
  if (header.e_shoff > fileSize || tableSize > fileSize - header.e_shoff) return std::nullopt;
  std::vector<ElfW(Shdr)> sections(header.e_shnum);
  if (!ReadAt(file, header.e_shoff, sections.data(), tableSize)) return std::nullopt;

  auto contents = [&](const ElfW(Shdr) & s) -> std::optional<std::string> {
    // A NOBITS section takes up no bytes in the file, so its offset and size describe nothing to
    // read.
    if (s.sh_type == SHT_NOBITS || s.sh_offset > fileSize || s.sh_size > fileSize - s.sh_offset) {
      return std::nullopt;
    }
    std::string bytes(s.sh_size, '\0');
    if (!ReadAt(file, s.sh_offset, bytes.data(), bytes.size())) return std::nullopt;
    return bytes;
  };
  const std::optional<std::string> names = contents(sections[header.e_shstrndx]);
  if (!names) return std::nullopt;
  for (const ElfW(Shdr) & s : sections) {
    // The string's own terminator stops strcmp even when the name table does not end in a zero
    // byte.
    if (s.sh_name < names->size() && std::strcmp(names->c_str() + s.sh_name, kSection) == 0) {
      return contents(s);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindModuleResource(const std::string& path, std::string_view type,
                                              int id) {
  const std::optional<std::string> section = ReadSection(path);
  if (!section) return std::nullopt;
  return FindResource(*section, type, id);
}

std::optional<std::string> FindResource(std::string_view resources, std::string_view type, int id) {
  if (resources.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  std::string_view rest = resources.substr(kMagic.size());
  // An entry is a line with type, number and size, then that many bytes: "TYPELIB 1 5", a newline,
  // "hello".
  const std::string wanted = std::string(type) + " " + std::to_string(id) + " ";
  while (true) {
    const size_t eol = rest.find('\n');
    if (eol == std::string_view::npos) return std::nullopt;
    const std::string_view line = rest.substr(0, eol);
    if (line == "END") return std::nullopt;
    const size_t space = line.rfind(' ');
    if (space == std::string_view::npos) return std::nullopt;
    size_t size = 0;
    for (char c : line.substr(space + 1)) {
      // Checking size before each further digit keeps the multiplication from overflowing.
      if (c < '0' || c > '9' || size > rest.size()) return std::nullopt;
      size = size * 10 + static_cast<size_t>(c - '0');
    }
    rest.remove_prefix(eol + 1);
    if (size > rest.size()) return std::nullopt;
    if (line.substr(0, space + 1) == wanted) return std::string(rest.substr(0, size));
    // Skipping by size lets the data contain newlines or text that looks like an entry.
    rest.remove_prefix(size);
  }
}

}  // namespace com
