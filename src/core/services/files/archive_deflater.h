#pragma once

#include <QByteArray>

#include <zip.h>
#include <zlib.h>

#include <sys/stat.h>

#include <vector>

namespace kv {

// Compresses the files of one archive being written with a single deflate stream, reset between
// files. libzip's own compression makes a new compressor for every entry, and the quarter megabyte
// it allocates and frees each time is handed back to the system and faulted in again: with many
// small files that costs more than the compression itself. One archive, one thread; libzip writes
// its entries one after another, so one stream serves them all.
class ArchiveDeflater
{
public:
    explicit ArchiveDeflater(int level);
    ~ArchiveDeflater();
    ArchiveDeflater(const ArchiveDeflater &) = delete;
    ArchiveDeflater &operator=(const ArchiveDeflater &) = delete;

    // False when the stream could not be set up.
    bool isValid() const { return m_valid; }

    // A source for zip_file_add that reads the regular file at `path` (links are not followed) when
    // the archive is written and hands libzip its raw deflate data, CRC and size, so that libzip
    // stores it as it is. `st` is the file as listed. Null on failure (zip_t's error is set). The
    // deflater must outlive the archive's zip_close or zip_discard.
    zip_source_t *fileSource(zip_t *archive, const QByteArray &path, const struct stat &st);

private:
    friend struct DeflatedFile;

    z_stream m_stream{};
    std::vector<Bytef> m_input;
    bool m_valid = false;
    bool m_busy = false; // a file source is open
};

} // namespace kv
