#pragma once

#include <string>
#include <vector>

// A configuration line that begins with any of these texts is a comment.
// Each unit that includes this header has its own copy.
static const std::vector<std::string> CommentPrefixes = {"//", ";;", "::", "#", ";"};
