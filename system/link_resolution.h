#pragma once

#include <optional>
#include <string>

// Where `path` leads once every symbolic link along it has been followed: a path, put into
// `resolved`, in which no link is left. A link in a folder that every user may write and that
// has the sticky bit (a shared folder such as /tmp) is followed only where the kernel's
// protected_symlinks rule would follow it: where this process or the folder's owner owns the
// link. The rule holds whether or not the machine turns it on, so another user's link can
// never steer a write onto one of the player's files. Gives the reason where the path cannot be
// followed; a path that leads to nothing yet is followed as far as it goes.
std::optional<std::string> ResolveLinks(const std::string& path, std::string& resolved);
