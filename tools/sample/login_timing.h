// The sample's typed login, "Demo/Login.txt": a terminal session of exactly the entries the
// "Typing_Login" row reads, the machine's lines printed in bursts and the diver's input typed by
// hand, all within the four seconds the login scene is on screen. Generator only.
#pragma once

#include <cstdint>
#include <string>

namespace zarvo::tools::sample {

// Entries of the file: the binding row's param[38].
constexpr int kLoginEntries = 527;

// The timing file's text, one "M:S:MS\t\t'c'" line per character.
std::string login_timing_text();

// The line being typed at `ms` of scene time (0 before the first character), for cameras that
// follow the typing down the terminal.
int login_line_at(int32_t ms);

// The characters of the session in order, newlines included (kLoginEntries of them).
std::string login_session();

}  // namespace zarvo::tools::sample
