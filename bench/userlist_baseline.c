/* The least a user list can do: read the user file in large blocks and,
 * for every user after the first, open, read and close the body template,
 * writing the output in large blocks. The yardstick for bulletin /us.
 * usage: userlist_baseline USERS BODY OUTPUT */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { kRecord = 1567, kBlock = 1567 * 669, kOut = 256 * 1024 };
static unsigned char block[kBlock], body[65536], out[kOut + 65536 + 512];
static size_t filled;

static void flush(int fd) {
  if (write(fd, out, filled) != (ssize_t)filled) _exit(1);
  filled = 0;
}

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  int users = open(argv[1], O_RDONLY), output = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (users < 0 || output < 0) return 1;
  long index = 0;
  ssize_t n;
  while ((n = read(users, block, kBlock)) > 0) {
    for (ssize_t at = 0; at + kRecord <= n; at += kRecord, ++index) {
      if (index == 0) continue;
      int b = open(argv[2], O_RDONLY);
      ssize_t got = read(b, body, sizeof body);
      close(b);
      if (got < 0) return 1;
      unsigned char* user = block + at;
      memcpy(out + filled, user + 1, user[0] > 125 ? 125 : user[0]);
      filled += user[0] > 125 ? 125 : user[0];
      memcpy(out + filled, body, (size_t)got);
      filled += (size_t)got;
      memcpy(out + filled, "\033[255D\033[1B", 10);
      filled += 10;
      if (filled >= kOut) flush(output);
    }
  }
  flush(output);
  return close(output) == 0 ? 0 : 1;
}
