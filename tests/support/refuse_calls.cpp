// refuse_calls ERROR CALLS PROGRAM [ARG...]: runs PROGRAM where the system
// calls CALLS (a comma-separated list of the kinds below) fail with ERROR
// (ENOSYS, EPERM, ENOMEM or EINVAL), as a sandbox's filter may make them,
// by a seccomp filter set before the exec.  On x86-64 the calls of 32-bit
// x86 programs are refused too.  Exits 125 if it cannot set the filter,
// and 2 for a word it does not know.
//
//   vmsplice    vmsplice, as on a system that cannot hand a pipe its pages
//   select      select, pselect and their variants: every wait for a
//               descriptor that the program makes
//   tcsetattr   ioctl with TCSETS, TCSETSW or TCSETSF: every change of a
//               terminal's settings

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The machines whose calls are refused, each with its own numbers.
struct Machine {
    unsigned arch;
    std::vector<unsigned> vmsplice, select, ioctl;
};

std::vector<Machine> machines()
{
    std::vector<Machine> them;
#if defined(__x86_64__)
    them.push_back({AUDIT_ARCH_X86_64, {SYS_vmsplice}, {SYS_select, SYS_pselect6}, {SYS_ioctl}});
    // 32-bit x86, from its own table (asm/unistd_32.h): vmsplice, ioctl;
    // select, _newselect, pselect6 and pselect6_time64.
    them.push_back({AUDIT_ARCH_I386, {316}, {82, 142, 308, 413}, {54}});
#elif defined(__aarch64__)
    them.push_back({AUDIT_ARCH_AARCH64, {SYS_vmsplice}, {SYS_pselect6}, {SYS_ioctl}});
#elif defined(__i386__)
    them.push_back(
        {AUDIT_ARCH_I386, {SYS_vmsplice}, {SYS_select, SYS__newselect, SYS_pselect6}, {SYS_ioctl}});
#endif
    return them;
}

int error_named(const std::string& name)
{
    const std::pair<const char*, int> known[] = {
        {"ENOSYS", ENOSYS}, {"EPERM", EPERM}, {"ENOMEM", ENOMEM}, {"EINVAL", EINVAL}};
    for (const auto& [word, error] : known)
        if (name == word)
            return error;
    return 0;
}

// The kinds of call a comma-separated list names.
std::vector<std::string> calls_named(std::string list)
{
    std::vector<std::string> calls;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        calls.push_back(list.substr(0, comma));
        list = comma == std::string::npos ? "" : list.substr(comma + 1);
    }
    return calls;
}

// The numbers of the calls of `kind` on `machine`, or nullptr for a kind
// not known.
const std::vector<unsigned>* numbers_of(const std::string& kind, const Machine& machine)
{
    return kind == "vmsplice"    ? &machine.vmsplice
           : kind == "select"    ? &machine.select
           : kind == "tcsetattr" ? &machine.ioctl
                                 : nullptr;
}

// The filter's code for one machine: its calls of `calls` refused with
// `refuse`, the rest let through; false for a kind not known.
bool refusing_on(const Machine& machine, const std::vector<std::string>& calls,
                 const sock_filter& refuse, std::vector<sock_filter>& body)
{
    const auto load = [&](std::size_t offset) {
        body.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<unsigned>(offset)));
    };
    for (const std::string& call : calls) {
        const std::vector<unsigned>* numbers = numbers_of(call, machine);
        if (numbers == nullptr) {
            std::fprintf(stderr, "refuse_calls: no such kind of call: %s\n", call.c_str());
            return false;
        }
        for (const unsigned number : *numbers) {
            load(offsetof(seccomp_data, nr));
            if (call != "tcsetattr") {
                body.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 0, 1));
                body.push_back(refuse);
                continue;
            }
            // The request is the low half of the second argument.
            body.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 0, 4));
            load(offsetof(seccomp_data, args[1]));
            body.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, TCSETS, 0, 2));
            body.push_back(BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, TCSETSF, 1, 0));
            body.push_back(refuse);
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int error = argc >= 4 ? error_named(argv[1]) : 0;
    if (error == 0) {
        std::fprintf(stderr, "usage: refuse_calls ENOSYS|EPERM|ENOMEM|EINVAL CALLS PROGRAM "
                             "[ARG...]\n");
        return 2;
    }
    const std::vector<std::string> calls = calls_named(argv[2]);

    // For each machine: its calls refused, the rest let through; a machine
    // not named is let through untouched, as its numbers mean other calls.
    const sock_filter refuse = BPF_STMT(
        BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA));
    const sock_filter allow = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    std::vector<sock_filter> code;
    for (const Machine& machine : machines()) {
        std::vector<sock_filter> body;
        if (!refusing_on(machine, calls, refuse, body))
            return 2;
        body.push_back(allow);
        code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, machine.arch, 0,
                                static_cast<unsigned char>(body.size())));
        code.insert(code.end(), body.begin(), body.end());
    }
    code.push_back(allow);

    sock_fprog filter{static_cast<unsigned short>(code.size()), code.data()};
    if (machines().empty() || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
        std::fprintf(stderr, "refuse_calls: cannot set the filter: %s\n", std::strerror(errno));
        return 125;
    }
    execvp(argv[3], argv + 3);
    std::fprintf(stderr, "refuse_calls: %s: %s\n", argv[3], std::strerror(errno));
    return 127;
}
