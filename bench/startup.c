/*
 * What start-up is measured against: a C program that does what triangle
 * does, with stdio, linked dynamically as C programs usually are.  At the
 * heights people type the whole run is start-up.
 */
#include <stdio.h>

int main(void)
{
    int height = 0;

    fputs("Please input the height of triangle:", stdout);
    fflush(stdout);
    if (scanf("%d", &height) != 1)
        height = 0;
    for (int r = 0; r < height; ++r) {
        for (int i = 0; i < height - 1 - r; ++i)
            putchar(' ');
        for (int i = 0; i < 2 * r + 1; ++i)
            putchar('*');
        putchar('\n');
        fflush(stdout);
    }
    return 0;
}
