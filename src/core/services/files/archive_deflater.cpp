#include "services/files/archive_deflater.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace kv {

namespace {
constexpr size_t kInputChunk = 64 * 1024;
constexpr int kRawDeflateWindowBits = -MAX_WBITS; // no zlib header: the zip entry's own format
constexpr int kMemLevel = 8;
} // namespace

// One file of the archive, as its source sees it.
struct DeflatedFile
{
    ArchiveDeflater *deflater = nullptr;
    QByteArray path;
    zip_uint64_t listedSize = 0;
    time_t mtime = 0;

    int fd = -1;
    uLong crc = 0;
    zip_uint64_t size = 0; // bytes read so far
    bool inputDone = false;
    bool finished = false; // the whole file went through the stream
    zip_error_t error{};

    zip_int64_t fail(int zipError, int systemError = 0)
    {
        zip_error_set(&error, zipError, systemError);
        return -1;
    }

    zip_int64_t open()
    {
        if (deflater->m_busy)
            return fail(ZIP_ER_INUSE);
        if (deflateReset(&deflater->m_stream) != Z_OK)
            return fail(ZIP_ER_ZLIB);
        fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return fail(ZIP_ER_OPEN, errno);
        deflater->m_busy = true;
        deflater->m_stream.avail_in = 0;
        crc = crc32(0L, Z_NULL, 0);
        size = 0;
        inputDone = false;
        finished = false;
        return 0;
    }

    zip_int64_t read(void *data, zip_uint64_t length)
    {
        z_stream &z = deflater->m_stream;
        z.next_out = static_cast<Bytef *>(data);
        z.avail_out = uInt(std::min<zip_uint64_t>(length, UINT_MAX));
        const uInt wanted = z.avail_out;
        while (z.avail_out > 0 && !finished) {
            if (z.avail_in == 0 && !inputDone) {
                const ssize_t n = ::read(fd, deflater->m_input.data(), deflater->m_input.size());
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    return fail(ZIP_ER_READ, errno);
                }
                inputDone = n == 0;
                crc = crc32(crc, deflater->m_input.data(), uInt(n));
                size += zip_uint64_t(n);
                z.next_in = deflater->m_input.data();
                z.avail_in = uInt(n);
            }
            const int r = deflate(&z, inputDone ? Z_FINISH : Z_NO_FLUSH);
            if (r == Z_STREAM_END)
                finished = true;
            else if (r != Z_OK && r != Z_BUF_ERROR)
                return fail(ZIP_ER_ZLIB);
        }
        return zip_int64_t(wanted - z.avail_out);
    }

    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        deflater->m_busy = false;
    }

    zip_int64_t stat(zip_stat_t *st) const
    {
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_MTIME;
        st->comp_method = ZIP_CM_DEFLATE;
        st->mtime = mtime;
        st->size = finished ? size : listedSize;
        if (finished) {
            st->valid |= ZIP_STAT_CRC;
            st->crc = zip_uint32_t(crc);
        }
        return sizeof(*st);
    }
};

namespace {

zip_int64_t deflatedFileCallback(void *userdata, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *file = static_cast<DeflatedFile *>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        return file->open();
    case ZIP_SOURCE_READ:
        return file->read(data, length);
    case ZIP_SOURCE_CLOSE:
        file->close();
        return 0;
    case ZIP_SOURCE_STAT:
        if (length < sizeof(zip_stat_t))
            return file->fail(ZIP_ER_INVAL);
        return file->stat(static_cast<zip_stat_t *>(data));
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&file->error, data, length);
    case ZIP_SOURCE_FREE:
        if (file->fd >= 0)
            file->close();
        zip_error_fini(&file->error);
        delete file;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
    default:
        return file->fail(ZIP_ER_OPNOTSUPP);
    }
}

} // namespace

ArchiveDeflater::ArchiveDeflater(int level) : m_input(kInputChunk)
{
    m_valid = deflateInit2(&m_stream, level, Z_DEFLATED, kRawDeflateWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
}

ArchiveDeflater::~ArchiveDeflater()
{
    if (m_valid)
        deflateEnd(&m_stream);
}

zip_source_t *ArchiveDeflater::fileSource(zip_t *archive, const QByteArray &path, const struct stat &st)
{
    auto *file = new DeflatedFile;
    file->deflater = this;
    file->path = path;
    file->listedSize = zip_uint64_t(st.st_size);
    file->mtime = st.st_mtime;
    zip_error_init(&file->error);
    zip_source_t *source = zip_source_function(archive, deflatedFileCallback, file);
    if (!source) {
        zip_error_fini(&file->error);
        delete file;
    }
    return source;
}

} // namespace kv
