// The game itself (build-bench/tmitter) as a child process, its output in a log file: started
// with the arguments given (args[0] is the program), waited for, or ended with SIGTERM; what it
// cost is read from the kernel. The tests and tools start it the same way.
#pragma once
#include "tools/child/child_process.hpp"

namespace bench {
using GameProcess = child::Process;
}  // namespace bench
