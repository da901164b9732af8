// The resource archive: a "PACK" header, stored files back to back, and a
// directory of 72-byte records mapping each path to its byte range.
#pragma once

#include <cstdint>

struct ArchiveEntry {
  char name[64];  // NUL-terminated path
  uint32_t offset;
  uint32_t size;
};
static_assert(sizeof(ArchiveEntry) == 72, "directory records are 72 bytes");

extern ArchiveEntry* archiveDirectory;
extern int32_t archiveEntryCount;
// The archive's file name: "data.dat" in the working directory. Tools may
// point it elsewhere before openArchive.
extern const char* archiveFileName;

// 0 on success; -1 when the file cannot be opened or is not a regular file;
// -2 when it is not an archive (bad magic, or a header or directory that does
// not fit the file).
int openArchive();
// 0 and the entry's range when found; -1 without a directory; -2 when no
// usable record has that name.
int findArchiveEntry(const char* path, uint32_t* offset, uint32_t* size);

// Why the last failed openArchive or image load failed, as "FILE: cause"
// ("data.dat: No such file or directory"), for a second line under the
// demo's own message; "" when nothing failed since clearAssetFailure.
const char* assetFailure();
void clearAssetFailure();
// Records a failure for assetFailure (printf-style).
void setAssetFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));
