/* The compiler's vector headers (immintrin.h through mm_malloc.h) include
 * stdlib.h for their aligned allocation helpers. The modules allocate nothing
 * themselves; these declarations only let those headers compile. */
#ifndef EDGEKIT_MACOS_STDLIB_H
#define EDGEKIT_MACOS_STDLIB_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void *malloc(size_t size);
void free(void *pointer);

#ifdef __cplusplus
}
#endif

#endif
