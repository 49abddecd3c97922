#pragma once

// GCC 12 optimising warns that copies inside std::basic_string may overlap where they cannot (-Wrestrict, its
// regression on assigning and joining short strings). The build hands this header to GCC 12 ahead of every source:
// the string headers are read here first, under a silence that covers their own lines and no line of ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#include <string>
#pragma GCC diagnostic pop
