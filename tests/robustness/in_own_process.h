#pragma once

#include <functional>
#include <optional>
#include <string>

// Runs `body` in a child process of the test and gives the text it returned, or nothing when the
// child ended otherwise. For steps that must not reach the test program itself: a mount namespace
// of their own, or the resource use of the programs they start, which only their parent sees.
std::optional<std::string> InOwnProcess(const std::function<std::string()>& body);
