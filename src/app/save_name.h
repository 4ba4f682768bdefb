#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kelvo {

// The file name that a save dialog answers for the name typed into it while a file-type filter
// is chosen. A filter of exactly one extension (other than "*") adds ".extension" to a name that
// does not already end in it, ASCII letters compared without case, so the file is listed under
// the same filter when it is opened again; a name that ends in "." takes the extension after
// that dot. A filter of several extensions, "*", or no filter leaves the name as typed.
std::string name_with_filter_extension(std::string_view name,
                                       std::span<const std::string> filter_extensions);

}  // namespace kelvo
