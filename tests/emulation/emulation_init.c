// The first process of the emulated machine (run-avx512.sh): runs /program
// with the arguments listed in /arguments (NUL-terminated, so that '=' and
// spaces reach the program as written rather than being taken by the kernel),
// prints its exit status as a sentinel line the runner waits for, and powers
// the machine off.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

enum { maxArguments = 256, argumentBytes = 65536 };

// The initramfs carries no device nodes (making them needs root); the console
// comes from devtmpfs instead.
static void openConsole(void) {
  mkdir("/dev", 0755);
  mount("devtmpfs", "/dev", "devtmpfs", 0, NULL);
  int console = open("/dev/console", O_RDWR);
  if (console < 0) {
    console = open("/dev/ttyS0", O_RDWR);
  }
  if (console >= 0) {
    for (int fd = 0; fd < 3; ++fd) {
      if (console != fd) {
        dup2(console, fd);
      }
    }
    if (console > 2) {
      close(console);
    }
  }
}

static int readArguments(char *buffer, char **argv) {
  int count = 0;
  argv[count++] = "/program";
  int fd = open("/arguments", O_RDONLY);
  if (fd >= 0) {
    ssize_t length = read(fd, buffer, argumentBytes - 1);
    close(fd);
    if (length < 0) {
      length = 0;
    }
    buffer[length] = '\0';
    for (ssize_t at = 0; at < length && count < maxArguments; at += strlen(buffer + at) + 1) {
      argv[count++] = buffer + at;
    }
  }
  argv[count] = NULL;
  return count;
}

// Shell convention: the exit code, or 128 plus the signal that ended it.
static int runProgram(char **argv) {
  pid_t child = fork();
  if (child < 0) {
    perror("emulation init: fork");
    return 127;
  }
  if (child == 0) {
    char *environment[] = {"PATH=/", "HOME=/", "TMPDIR=/tmp", NULL};
    execve(argv[0], argv, environment);
    perror("emulation init: exec /program");
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (WIFSIGNALED(status)) {
    return 128 + WTERMSIG(status);
  }
  return WEXITSTATUS(status);
}

int main(void) {
  static char buffer[argumentBytes];
  static char *argv[maxArguments + 2];
  openConsole();
  mkdir("/proc", 0555);
  mount("proc", "/proc", "proc", 0, NULL);
  mkdir("/tmp", 01777);
  mount("tmpfs", "/tmp", "tmpfs", 0, NULL);
  readArguments(buffer, argv);

  printf("\nEMULATION-START\n");
  fflush(stdout);
  int status = runProgram(argv);
  fflush(stdout);
  printf("\nEMULATION-EXIT %d\n", status);
  fflush(stdout);
  tcdrain(STDOUT_FILENO);  // the sentinel must leave the serial port before power-off
  sync();
  reboot(RB_POWER_OFF);
  // Init must not return: the kernel would panic and the machine restart.
  for (;;) {
    pause();
  }
}
