#pragma once
// What a program item starts: the program file, its arguments and its folder, worked out from
// the command line of an AddItem command. Texts here are UTF-8 (file-system names).
#include <optional>
#include <string>
#include <vector>

struct TItemCommand {
    std::string Program;                // a path, or a program name found on the PATH
    std::vector<std::string> Arguments; // each one argument, blanks kept
    std::string WorkingDir;             // the program's (or help file's) folder; may be empty
};

// The program path and arguments of a command line:
// - a program path in double quotes is taken as it stands;
// - "winhelp.exe <file>.hlp" (also "winhlp32") becomes "xdg-open <file>.html", the HTML help
//   beside the named help file;
// - otherwise the longest prefix (ending before a blank) that names an existing file is the
//   program, so folders with blanks need no quotes; when none exists, the shortest prefix
//   ending in ".exe", else the first word.
// The rest is split at blanks into arguments ("..." keeps blanks). Nothing when empty.
std::optional<TItemCommand> ResolveItemCommand(const std::string& commandLine);

struct TAddItem {
    TItemCommand Command;
    std::string Title; // empty when the arguments give none
};

// The item of AddItem arguments "command line[,title]". The command line ends at the first
// comma after its program, where the program is found as above with commas ending prefixes as
// blanks do: "/opt/Programme, Tools/x.exe 10,Title" runs /opt/Programme, Tools/x when that file
// exists. Whatever the title holds, it is the title. Nothing when no command line is given.
std::optional<TAddItem> ResolveAddItem(const std::string& rawArguments);

// The existing regular file a program path means: the path itself; else a file of the same
// name in another case; else, for "X.exe", the file "X" (the platform's program file), in
// either case. Empty when there is none.
std::string FindProgramFile(const std::string& path);

// The HTML help beside a help file: the file of the same name with ".html" (or ".htm"),
// found without regard to case; "<name>.html" when none exists.
std::string HelpPageFor(const std::string& helpFile);
