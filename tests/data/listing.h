/* count.h: the words of a text */
#ifndef COUNT_H
#define COUNT_H
#include <stddef.h>
#include "text.h"

/** The words of @p s; <b>NULL</b> counts none. */
extern const char *const separators;
static volatile int ticks;
typedef struct { size_t words; } Count;
size_t countWords(const char *restrict s);
#endif
