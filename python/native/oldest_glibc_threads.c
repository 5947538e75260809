/*
 * The search library's two thread calls, pthread_create and pthread_join,
 * bound to the oldest versions glibc keeps of them. glibc 2.34 moved both
 * into libc.so.6 under a new symbol version, which a library linked against
 * it would need; the old versions are in every glibc since the
 * architecture's first (2.2.5 on x86-64, 2.17 on aarch64), so the package's
 * libraries load on glibc 2.17 and the wheel keeps its manylinux_2_17 tag.
 * The library's references reach these functions through the linker's
 * --wrap (native/CMakeLists.txt).
 */
#include <pthread.h>

#if defined(__GLIBC__) && defined(__x86_64__)
#define GRIDSEEK_OLDEST_THREADS "GLIBC_2.2.5"
#elif defined(__GLIBC__) && defined(__aarch64__)
#define GRIDSEEK_OLDEST_THREADS "GLIBC_2.17"
#endif

#ifdef GRIDSEEK_OLDEST_THREADS
__asm__(".symver gridseek_oldest_pthread_create, pthread_create@" GRIDSEEK_OLDEST_THREADS);
__asm__(".symver gridseek_oldest_pthread_join, pthread_join@" GRIDSEEK_OLDEST_THREADS);
int gridseek_oldest_pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*run)(void *),
                                   void *argument);
int gridseek_oldest_pthread_join(pthread_t thread, void **result);
#define GRIDSEEK_CREATE gridseek_oldest_pthread_create
#define GRIDSEEK_JOIN gridseek_oldest_pthread_join
#else
int __real_pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*run)(void *), void *argument);
int __real_pthread_join(pthread_t thread, void **result);
#define GRIDSEEK_CREATE __real_pthread_create
#define GRIDSEEK_JOIN __real_pthread_join
#endif

int __wrap_pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*run)(void *), void *argument);
int __wrap_pthread_join(pthread_t thread, void **result);

int __wrap_pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*run)(void *), void *argument) {
  return GRIDSEEK_CREATE(thread, attributes, run, argument);
}

int __wrap_pthread_join(pthread_t thread, void **result) { return GRIDSEEK_JOIN(thread, result); }
