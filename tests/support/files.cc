/*
 * Gives tests whole-file reads and writes, sorted listings, directories that go with their object,
 * and changes of owner and access list. Reads and listings answer a missing path with an empty
 * result, while writeFileBytes and the constructors of the directory classes throw. A static
 * object sets up the stop, the notes and the output set before main, and the accessors hand out
 * those same objects to every test.
 */
#include "tests/support/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/stop.h"
#include "platform/notes.h"

std::string readFileBytes(const std::string& path) {
  struct stat st;
  // A missing file reads the same as an empty one; fileExists tells them apart. Links are
  // followed, and the test for a regular file keeps a pipe from blocking the open.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void writeFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // One test covers a failed open too, since a write to a stream that did not open leaves it
  // failed.
  if (!out) throw std::runtime_error("cannot write " + path);
}
// The tests' own stop, named before any test runs, so that the code under
// test notes its failures as in a program.
// Its outputs part abandons testOutput(), as a program's main joins its own.
namespace {
// The objects are never deleted, so they stay valid for code that runs while the process exits.
// The output joins the set first, then the set joins the stop.
struct TestStop {
  Stop* stop = new Stop{};
  diagnostic::Notes* notes = new diagnostic::Notes{};
  files::OutputSet* outputs = new files::OutputSet{};
  TestStop() {
    setStop(stop);
    platform::startNotes(*notes, "bulletin");
    if (failed(files::joinOutput(*outputs, testOutput()))) std::abort();
    files::joinStop(*stop, *outputs);
  }
} theTestStop;
}  // namespace

Stop& testStop() { return *theTestStop.stop; }

// Repeats the constructor's last step with the same stop and set.
void rejoinTestOutput() { files::joinStop(*theTestStop.stop, *theTestStop.outputs); }

files::TextReader& testReader() {
  static auto* reader = new files::TextReader{};
  return *reader;
}
files::OutputFile& testOutput() {
  // Built at the first call, so the constructor of theTestStop can use it whatever the order of
  // static objects.
  static auto* output = new files::OutputFile{};
  return *output;
}
// lstat does not follow links, so a link to nothing counts as existing here, though readFileBytes
// gives "" for it.
bool fileExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}
std::vector<std::string> listDirectory(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
  }
  // readdir promises no order; sorted, two listings can be compared with ==.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> artFiles() {
  std::vector<std::string> paths;
  for (const std::string& dir : {std::string(GENERATED_ART_DIR), std::string(ANSI_CORPUS_DIR)}) {
    if (dir.empty()) continue;
    for (const std::string& name : listDirectory(dir)) {
      struct stat st;
      std::string path = dir + "/" + name;
      // Links to regular files count, as stat follows them; hidden files, directories and the
      // README do not.
      if (name[0] == '.' || name == "README.md" || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      paths.push_back(path);
    }
  }
  return paths;
}

namespace {

void removeTree(const std::string& path) {
  struct stat st;
  // lstat keeps the removal inside the tree: a link to a directory is unlinked, not entered.
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    // A test may have taken away the rights to its directory; without them its entries could not
    // be listed or removed. The entries go first, since rmdir takes only an empty directory.
    chmod(path.c_str(), 0700);
    for (const std::string& name : listDirectory(path)) removeTree(path + "/" + name);
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

}  // namespace
TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/bbs-test-XXXXXX";
  // mkdtemp writes the final name over the six X, so it needs a writable buffer that ends in a
  // null byte.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  path = buffer.data();
}
TempDir::~TempDir() { removeTree(path); }
// The current directory belongs to the whole process, so nested objects must end in reverse order,
// as scopes do.
ChangeDirectory::ChangeDirectory(const std::string& dir) {
  char buffer[4096];
  previous = getcwd(buffer, sizeof buffer) ? buffer : "/";
  if (chdir(dir.c_str()) != 0) throw std::runtime_error("chdir " + dir);
}
ChangeDirectory::~ChangeDirectory() {
  // A destructor must not throw, so a failure is only printed.
  if (chdir(previous.c_str()) != 0) std::perror("chdir back");
}
// Text after the last newline is dropped: "a\nb" gives only "a", and "a\n\n" gives "a" and an
// empty line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  return out;
}
// Writes the kernel's binary form of an access list: a 4-byte version and five entries of 8 bytes,
// 44 in all, low byte first. The entries are the owner, the user uid, the group, the mask and
// others. The mask is perm | 4, so that it cuts neither the user's rights nor the group's read:
// perm 2 gives mask 6.
bool setUserAcl(const std::string& path, unsigned uid, unsigned perm) {
  const struct {
    uint16_t tag, perm;
    uint32_t id;
  } entries[] = {{0x01, 6, 0xFFFFFFFF}, {0x02, static_cast<uint16_t>(perm), uid}, {0x04, 4, 0xFFFFFFFF},
                 {0x10, static_cast<uint16_t>(perm | 4), 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF}};
  std::string value(4, '\0');
  value[0] = 2;  // version
  for (const auto& e : entries) {
    char bytes[8] = {static_cast<char>(e.tag), static_cast<char>(e.tag >> 8), static_cast<char>(e.perm), 0,
                     static_cast<char>(e.id), static_cast<char>(e.id >> 8), static_cast<char>(e.id >> 16),
                     static_cast<char>(e.id >> 24)};
    value.append(bytes, 8);
  }
  return setxattr(path.c_str(), "system.posix_acl_access", value.data(), value.size(), 0) == 0;
}
void chownTree(const std::string& path, unsigned uid, unsigned gid) {
  // Links change owner themselves and are not followed, so nothing outside the tree is touched
  // through them.
  lchown(path.c_str(), uid, gid);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  for (const std::string& name : listDirectory(path)) chownTree(path + "/" + name, uid, gid);
}
