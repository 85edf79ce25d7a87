#pragma once
// Root running setup for someone else (sudo): what setup makes in that person's home belongs
// to that person, folders included, so that their programs can write there later.
#include "FilePath.h"

#include <string>

struct TSudoOwner {
    std::string Home; // absolute, without a trailing "/"; empty: nobody to hand over to
    int Uid = -1;
    int Gid = -1;
};

// The person who ran sudo (from SUDO_USER, when root runs for someone who is not root).
const TSudoOwner& SudoOwner();
// Replaces what SudoOwner found (tests; a run for an explicit user).
void SetSudoOwner(const TSudoOwner& owner);
// Gives path (not followed when a link) to that person when it lies in their home.
void HandOverToUser(const FilePath& path);
