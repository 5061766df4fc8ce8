// Files as byte strings, temporary directories, and what the tests set
// on files (an ACL, an owner).
#pragma once

#include <string>
#include <vector>

#include "files/output_file.h"
#include "files/text_reader.h"

std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
std::vector<std::string> listDirectory(const std::string& dir);

// The art the renderer tests draw, as paths: the set the build makes (at
// least kGeneratedArtFloor screens), then any folder of more art that the
// build was given (ANSI_CORPUS_DIR).
constexpr size_t kGeneratedArtFloor = 35;
std::vector<std::string> artFiles();

// The lines of text, each ended by LF (without it); a last piece with no
// line end is left out.
std::vector<std::string> splitLines(const std::string& text);

// The reader and the output that a test's calls of the config's and the
// programs' steps go through (a program's main makes its own).
files::TextReader& testReader();
files::OutputFile& testOutput();
// The tests' own stop, named before any test runs: what a program's main
// names, with testOutput() joined to it. A test that plays a main in a
// child joins its run's outputs to it.
Stop& testStop();
// Joins testOutput() to it again, in place of a run's outputs that go.
void rejoinTestOutput();

// A fresh directory, removed with everything in it at the end of the test.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Changes into a directory for the length of a scope.
struct ChangeDirectory {
  explicit ChangeDirectory(const std::string& dir);
  ~ChangeDirectory();
  std::string previous;
};

// Sets an access ACL on path that gives uid the permission bits perm
// (4 read, 2 write), with a mask that lets them through, as
// setfacl -m u:UID:PERM would; false where the file system takes none.
bool setUserAcl(const std::string& path, unsigned uid, unsigned perm);

// Gives a directory tree, links included, to an id.
void chownTree(const std::string& path, unsigned uid, unsigned gid);
