// Files and folders only their owner controls. On a shared machine another user who can write
// the data folder can plant what the front then trusts: a socket that takes ctl's passwords, a
// symlink that sends the log into someone else's file. The front refuses such a folder, and
// creates what it writes there without following a symlink.
#pragma once

#include <sys/stat.h>

#include <string>

namespace orvex::sim {

// What is wrong with `st` (lstat of `path`) for something this process's user must control
// alone, with how to fix it; empty when nothing is. Owned by another user, or writable by group
// or others (symlinks have no mode of their own: only their owner counts).
std::string NotOursAlone(const std::string& path, const struct stat& st);
// The same for something the user `owner` must control alone.
std::string NotAloneOf(uid_t owner, const std::string& path, const struct stat& st);

// Empty when every folder above `dir` (its real path's parents, up to /) is root's and writable
// by root alone, so that no other user could have made or swapped `dir`; else the first that is
// not, and why.
std::string NotRootsAloneAbove(const std::string& dir);

// The data folder and every entry in it (and in the folders it holds): empty, or the first
// problem found, as NotOursAlone says it.
std::string CheckDataFolder(const std::string& dir);

// A folder of this user's own at `path`, mode 0700, made or found so; never a symlink. False with
// the reason.
bool MakePrivateFolder(const std::string& path, std::string* error);

// `path` opened to append, created with mode 0600, never through a symlink, and refused when it
// is not a plain file of this user's alone with one name. -1 with the reason.
int OpenPrivateAppend(const std::string& path, std::string* error);

}  // namespace orvex::sim
