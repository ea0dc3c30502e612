// Pictures named by the story data ("image" of a tmeet) live in the picture folder "jpg/". A name
// that is absolute, climbs out with "..", or holds a backslash or a NUL byte would reach a file
// outside it: the story check refuses such a story, and the cell renderer loads no such picture.
#pragma once
#include <string>

namespace state {

bool staysInPictureFolder(const std::string& name);
// "jpg/<name>", or empty when the name would leave the picture folder.
std::string storyPictureFile(const std::string& name);

}  // namespace state
