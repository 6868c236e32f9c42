// Streams over strings for the text-format tests: a reader over given
// bytes and a writer whose bytes come back as a string.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

// A read stream over a copy of the bytes; closed with the object.
class ReadStream {
public:
    explicit ReadStream(std::string bytes) : bytes_(std::move(bytes)) {
        f_ = bytes_.empty() ? std::fopen("/dev/null", "rb") : fmemopen(bytes_.data(), bytes_.size(), "rb");
    }
    ~ReadStream() {
        if (f_) std::fclose(f_);
    }
    ReadStream(const ReadStream&) = delete;
    ReadStream& operator=(const ReadStream&) = delete;
    FILE* get() const { return f_; }
    operator FILE*() const { return f_; }
    // What is left to read.
    std::string rest() {
        std::string r;
        int c;
        while ((c = std::fgetc(f_)) != EOF) r += static_cast<char>(c);
        return r;
    }

private:
    std::string bytes_;
    FILE* f_;
};

// A write stream; text() closes it and returns what was written.
class WriteStream {
public:
    WriteStream() { f_ = open_memstream(&buf_, &len_); }
    ~WriteStream() {
        if (f_) std::fclose(f_);
        std::free(buf_);
    }
    WriteStream(const WriteStream&) = delete;
    WriteStream& operator=(const WriteStream&) = delete;
    operator FILE*() const { return f_; }
    std::string text() {
        if (f_) {
            std::fclose(f_);
            f_ = nullptr;
        }
        return std::string(buf_ ? buf_ : "", len_);
    }

private:
    char* buf_ = nullptr;
    size_t len_ = 0;
    FILE* f_;
};

// The delimiter bytes in test texts.
inline std::string G(const std::string& text)
{
    return "\xAE" + text + "\xAF";
}
