/*
 * Runs command-line tools through the shell for tests: Disassemble passes bytecode as a hex
 * argument to the fixture script by way of RunCommand, and ListingForm rewrites one line of the
 * answer.
 */
#pragma once
// Outside tools of the hint compiler's tests: fontTools (through
// ttfixture.py) and FreeType's ftlint.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace morvane::testing {

inline std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // Waits for the command to end, so files it writes are complete on return; its exit status is
    // dropped.
    pclose(pipe);
    return out;
}

// Probes the same interpreter that FixtureScript runs.
inline bool HaveFontTools() { return std::system("/usr/bin/python3 -c 'import fontTools' >/dev/null 2>&1") == 0; }

inline std::string FixtureScript() { return std::string("/usr/bin/python3 ") + MORVANE_TEST_DATA "/../ttconvert/ttfixture.py"; }

inline std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    // Empty input gives an empty string here, not a dash.
    return s;
}

// fontTools' disassembly, one instruction a line ("PUSHW[ ] 9 3").
inline std::vector<std::string> Disassemble(const std::vector<uint8_t>& bytes)
{
    std::istringstream in(RunCommand(FixtureScript() + " disasm " + Hex(bytes)));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// An instruction in the notation of the font program's listing: "PUSHW 9 3",
// "ROUND[1]", "MIRP[11101]", "DUP".
inline std::string ListingForm(const std::string& line)
{
    const size_t open = line.find('['), close = line.find(']');
    if (open == std::string::npos || close == std::string::npos) return line;
    std::string name = line.substr(0, open), flags = line.substr(open + 1, close - open - 1);
    std::string rest = line.substr(close + 1);
    if (flags == " ") return name + rest;
    // Only ROUND has its flags read as binary and printed in decimal, so ROUND[10] becomes
    // ROUND[2]; stoi throws if they do not start with a binary digit.
    if (name == "ROUND") flags = std::to_string(std::stoi(flags, nullptr, 2));
    return name + "[" + flags + "]" + rest;
}

}  // namespace morvane::testing
