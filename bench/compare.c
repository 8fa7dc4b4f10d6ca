/*
 * Times programs against each other, interleaved, with nothing between
 * them and the clock: no shell starts them.
 *
 *   compare RUNS INPUT SINK PROGRAM...
 *
 * Each round runs every PROGRAM once, in an order that turns from round to
 * round, with standard input the file INPUT and standard output SINK:
 * "null" (/dev/null), "pipe" (a pipe drained by a reader of its own, as
 * `| cat >/dev/null` is) or a path (a file made empty for each run).  A
 * PROGRAM with spaces in it is a program and its arguments.  The writer
 * runs on CPU 0 and the reader on CPU 1, where there are two.  One round
 * first, untimed, as a warm-up.
 *
 * Prints one line per PROGRAM: the median wall and CPU (user and system)
 * seconds of its runs, then, for each after the first, the medians of the
 * first's wall and CPU time over its own in the same round: a slow spell
 * of a shared machine slows both runs of a round.
 *
 * Exits 1 when a program fails or cannot be started.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { most_programs = 8, most_words = 16 };

static int two_cpus;

static void pin(int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (two_cpus)
        sched_setaffinity(0, sizeof set, &set);
}

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* One run; fills in wall and CPU seconds, returns 0 or -1. */
static int run(char **argv, const char *input, const char *sink, double *wall, double *cpu)
{
    int in = open(input, O_RDONLY);
    int ends[2] = {-1, -1};
    pid_t reader = -1;
    int out;
    if (in < 0)
        return -1;
    if (strcmp(sink, "pipe") == 0) {
        if (pipe(ends) != 0)
            return -1;
        reader = fork();
        if (reader == 0) {
            static char buffer[1 << 16];
            pin(1);
            close(ends[1]);
            while (read(ends[0], buffer, sizeof buffer) > 0) {}
            _exit(0);
        }
        close(ends[0]);
        out = ends[1];
    } else {
        out = open(strcmp(sink, "null") == 0 ? "/dev/null" : sink, O_WRONLY | O_CREAT | O_TRUNC,
                   0600);
    }
    if (out < 0)
        return -1;

    double start = now();
    pid_t writer = fork();
    if (writer == 0) {
        pin(0);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        execv(argv[0], argv);
        _exit(127);
    }
    close(in);
    close(out);
    int status = 0;
    struct rusage used;
    if (writer < 0 || wait4(writer, &status, 0, &used) < 0)
        return -1;
    if (reader > 0)
        waitpid(reader, NULL, 0);
    *wall = now() - start;
    *cpu = (double)used.ru_utime.tv_sec + (double)used.ru_utime.tv_usec / 1e6 +
           (double)used.ru_stime.tv_sec + (double)used.ru_stime.tv_usec / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "compare: %s failed: status %d\n", argv[0], status);
        return -1;
    }
    return 0;
}

static int by_value(const void *a, const void *b)
{
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

static double median(double *v, int n)
{
    qsort(v, (size_t)n, sizeof *v, by_value);
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char **argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: compare RUNS INPUT SINK PROGRAM...\n");
        return 2;
    }
    int runs = atoi(argv[1]);
    const char *input = argv[2], *sink = argv[3];
    int n = argc - 4;
    if (runs < 1 || n > most_programs) {
        fprintf(stderr, "compare: RUNS at least 1, at most %d programs\n", most_programs);
        return 2;
    }
    two_cpus = sysconf(_SC_NPROCESSORS_ONLN) >= 2;

    char *words[most_programs][most_words + 1];
    for (int p = 0; p < n; ++p) {
        int w = 0;
        for (char *word = strtok(argv[4 + p], " "); word != NULL && w < most_words;
             word = strtok(NULL, " "))
            words[p][w++] = word;
        words[p][w] = NULL;
    }

    double *wall = calloc((size_t)(runs * n), sizeof *wall);
    double *cpu = calloc((size_t)(runs * n), sizeof *cpu);
    double *v = calloc((size_t)runs, sizeof *v);
    if (wall == NULL || cpu == NULL || v == NULL)
        return 1;
    for (int round = 0; round <= runs; ++round)
        for (int i = 0; i < n; ++i) {
            int p = (i + round) % n;
            double w = 0, c = 0;
            if (run(words[p], input, sink, &w, &c) != 0) {
                fprintf(stderr, "compare: cannot run %s\n", words[p][0]);
                return 1;
            }
            if (round > 0) {
                wall[(round - 1) * n + p] = w;
                cpu[(round - 1) * n + p] = c;
            }
        }

    for (int p = 0; p < n; ++p) {
        double wall_median, cpu_median, wall_ratio = 1, cpu_ratio = 1;
        for (int r = 0; r < runs; ++r)
            v[r] = wall[r * n + p];
        wall_median = median(v, runs);
        for (int r = 0; r < runs; ++r)
            v[r] = cpu[r * n + p];
        cpu_median = median(v, runs);
        if (p > 0) {
            for (int r = 0; r < runs; ++r)
                v[r] = wall[r * n] / wall[r * n + p];
            wall_ratio = median(v, runs);
            for (int r = 0; r < runs; ++r)
                v[r] = cpu[r * n + p] > 0 ? cpu[r * n] / cpu[r * n + p] : 1;
            cpu_ratio = median(v, runs);
        }
        printf("%.6f %.6f %.4f %.4f\n", wall_median, cpu_median, wall_ratio, cpu_ratio);
    }
    return 0;
}
