#pragma once
// The help viewer: shows a program's help file in a window of its own. Help files are HTML;
// a help file name that names no HTML file (such as "HELP049.HLP") is shown through the
// file of the same name with the extension ".html" beside it.
#include "FilePath.h"

#include <string>

// The file that will be shown for helpFile, or empty when there is none.
FilePath ResolveHelpFile(const FilePath& helpFile);

// The page a missing help file is reported by: helpFile itself when it names an HTML file,
// else the ".html" file beside it.
FilePath LookedForHelpFile(const FilePath& helpFile);

// Shows the file at its top (empty topic) or at the anchor named topic. A missing file is
// reported in an error box in the program's language, naming the page looked for; returns whether
// something is shown.
bool ShowHelpFile(const FilePath& helpFile, const std::string& topic);
