// Running a program the way its user does, for the tests of the tools and
// of the program itself.
#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <string>
#include <string_view>

namespace vela_test {

struct CommandRun {
  int status = -1;     // the exit status, -1 when it did not exit normally
  std::string output;  // standard output and standard error together
};

// A word for the shell: quoted, with its own quotes escaped.
inline std::string ShellQuote(std::string_view word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs program with arguments (already quoted where needed) through the
// shell, with an optional environment prefix ("LC_ALL=C.UTF-8").
inline CommandRun RunProgram(std::string_view program, std::string_view arguments, std::string_view environment = {}) {
  CommandRun run;
  std::string command = std::string(environment);
  if (!command.empty()) command += ' ';
  command += ShellQuote(program) + " " + std::string(arguments) + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (size_t got = fread(buffer, 1, sizeof(buffer), pipe)) run.output.append(buffer, got);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace vela_test
