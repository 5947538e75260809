/*
 * A host that uses an installed gridseek the ordinary way: it includes the
 * header, links the library (find_package(gridseek) in CMake, or pkg-config,
 * or the import library on Windows) and calls both functions by name.
 *
 *   consumer MAP.bmp X0 Y0 X1 Y1
 *
 * Prints the path from (X0, Y0) to (X1, Y1) as its length and end cells, and
 * the ore search's answer from (X0, Y0). Exit status 0 when both found one.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <gridseek.h>

static int word(const unsigned char *record, int at) { return (int16_t)(record[at] | record[at + 1] << 8); }

int main(int argc, char **argv) {
  FILE *file;
  long size;
  unsigned char *map;
  intptr_t p;
  intptr_t q;
  int32_t x0, y0, x1, y1;
  const unsigned char *record;

  if (argc != 6) {
    fprintf(stderr, "usage: %s MAP.bmp X0 Y0 X1 Y1\n", argv[0]);
    return 2;
  }
  x0 = (int32_t)atoi(argv[2]);
  y0 = (int32_t)atoi(argv[3]);
  x1 = (int32_t)atoi(argv[4]);
  y1 = (int32_t)atoi(argv[5]);
  file = fopen(argv[1], "rb");
  if (file == NULL || fseek(file, 0, SEEK_END) != 0 || (size = ftell(file)) <= 0) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  rewind(file);
  map = malloc((size_t)size);
  if (map == NULL || fread(map, 1, (size_t)size, file) != (size_t)size) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  fclose(file);

  p = (intptr_t)map;
  q = (intptr_t)size;
  寻路(&p, &q, x0, y0, x1, y1);
  if (q == 0) {
    printf("path: none\n");
    return 1;
  }
  record = (const unsigned char *)p;
  printf("path: %d cells from (%d,%d) to (%d,%d)\n", (int)(q / 4), word(record, 0), word(record, 2),
         word(record, (int)q - 4), word(record, (int)q - 2));

  p = (intptr_t)map;
  q = (intptr_t)size;
  寻矿(&p, &q, x0, y0);
  if (q == 0) {
    printf("ore: none\n");
    return 1;
  }
  record = (const unsigned char *)p;
  printf("ore: cell (%d,%d), direction %d\n", word(record, 0), word(record, 2), word(record, 4));
  free(map);
  return 0;
}
