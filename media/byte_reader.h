// Little-endian fields over a byte buffer. Every read checks the bounds and
// fails (returning false, leaving the position) rather than reading past the end.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zorvik {

// Fields are copied as they lie in memory, which matches the data only here.
static_assert(std::endian::native == std::endian::little, "zorvik reads little-endian data natively");

class ByteReader {
public:
    explicit ByteReader(std::string_view data) : data_(data) {}

    size_t Offset() const { return offset_; }
    size_t Size() const { return data_.size(); }
    size_t Remaining() const { return data_.size() - offset_; }

    bool Seek(size_t offset) {
        if (offset > data_.size()) return false;
        offset_ = offset;
        return true;
    }
    bool Skip(size_t count) { return count <= Remaining() && Seek(offset_ + count); }

    bool Bytes(size_t count, std::string_view& out) {
        if (count > Remaining()) return false;
        out = data_.substr(offset_, count);
        offset_ += count;
        return true;
    }
    bool U8(uint8_t& v) { return Fixed(v); }
    bool U16(uint16_t& v) { return Fixed(v); }
    bool U32(uint32_t& v) { return Fixed(v); }
    bool I32(int32_t& v) { return Fixed(v); }
    bool F64(double& v) { return Fixed(v); }

private:
    template <class T>
    bool Fixed(T& v) {
        if (sizeof(T) > Remaining()) return false;
        std::memcpy(&v, data_.data() + offset_, sizeof(T));
        offset_ += sizeof(T);
        return true;
    }

    std::string_view data_;
    size_t offset_ = 0;
};

template <class T>
void AppendLittleEndian(std::string& out, T v) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    out.append(bytes, sizeof(T));
}

}  // namespace zorvik
