/*
 * What the 32-bit Windows triangle is measured against: the same bytes,
 * written as a plain Windows program would write them.  Each row is built
 * in a buffer with its "\r\n" and handed to one WriteFile; the prompt is
 * one WriteFile, the height is read with scanf, and the command processor's
 * PAUSE runs at the end, as in triangle.
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void)
{
    static const char prompt[] = "Please input the height of triangle:";
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD done = 0;
    int height = 0;
    char *row = NULL;

    if (!WriteFile(out, prompt, sizeof prompt - 1, &done, NULL) || scanf("%d", &height) != 1)
        height = 0;
    /* The longest row, the last, is 2 * height - 1 asterisks and "\r\n". */
    if (height > 0 && (row = malloc(2 * (size_t)height + 1)) == NULL)
        return 1;
    for (int r = 0; r < height; ++r) {
        size_t spaces = (size_t)(height - 1 - r), stars = 2 * (size_t)r + 1;
        memset(row, ' ', spaces);
        memset(row + spaces, '*', stars);
        memcpy(row + spaces + stars, "\r\n", 2);
        if (!WriteFile(out, row, (DWORD)(spaces + stars + 2), &done, NULL))
            return 1;
    }
    system("PAUSE");
    return 0;
}
