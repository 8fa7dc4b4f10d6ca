#include "report.h"

#include <cstdio>
#include <cstring>

int report_write_error(int error)
{
    std::fprintf(stderr, "triangle: write error: %s\n", std::strerror(error));
    return 1;
}
