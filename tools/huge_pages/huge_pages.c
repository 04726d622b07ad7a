/* Compilers' memory on transparent huge pages, for the builds of scripts/test-all.sh, which preloads this library
 * (LD_PRELOAD) into its build commands alone, never into a test or a program under test.
 *
 * A kernel set to give huge pages only where they are asked for ("madvise", Debian's default and CI's) gives each
 * compiler its memory a 4 KB page at a time. GCC takes its heap from mmap in chunks of a few megabytes and never asks
 * for huge pages; on CI's virtual machines a fresh 4 KB page costs about 11 microseconds, a sixth of a test program's
 * compile. This wraps mmap: an anonymous private mapping of 1 MB or more is marked MADV_HUGEPAGE, and the kernel then
 * fills it 2 MB at a time where it can. Memory from malloc is marked by glibc itself (GLIBC_TUNABLES
 * glibc.malloc.hugetlb=1, set beside this). Nothing else changes: the mapping, its result and errno are the system's,
 * and a kernel without huge pages refuses the advice, which is ignored. */
#define _GNU_SOURCE
#include <errno.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#if !defined(__LP64__)
#error "huge_pages.c makes the 64-bit mmap system call; a 32-bit system builds without it"
#endif

/* The smallest mapping worth the advice: GCC's heap chunks are 2 MB, its large objects bigger. */
#define HUGE_PAGES_MIN_LENGTH ((size_t)1 << 20)

__attribute__((visibility("default"))) void* mmap(
    void* address, size_t length, int protection, int flags, int fd, off_t offset);

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset)
{
    /* The system call itself, as glibc's own mmap makes it on a 64-bit system (each argument widened to a long): the
     * result is an address, or MAP_FAILED with errno set by syscall(). */
    void* mapped = (void*)syscall(SYS_mmap, address, length, (long)protection, (long)flags, (long)fd, (long)offset);
    if (mapped != MAP_FAILED && (flags & MAP_ANONYMOUS) && (flags & MAP_PRIVATE) && length >= HUGE_PAGES_MIN_LENGTH) {
        int saved = errno;
        (void)madvise(mapped, length, MADV_HUGEPAGE);
        errno = saved;
    }
    return mapped;
}

/* The same entry under its large-file name (one function on a 64-bit system). */
__attribute__((visibility("default"), alias("mmap"))) void* mmap64(
    void* address, size_t length, int protection, int flags, int fd, off_t offset);
