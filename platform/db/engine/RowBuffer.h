#pragma once
// Rows in the server's own message layout, kept in blocks of a fixed number of rows so that the
// buffer grows without moving what it holds.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace db {

class RowBuffer {
public:
    void Reset(size_t rowLength, size_t rowsPerChunk)
    {
        chunks_.clear();
        rowLength_ = rowLength;
        rowsPerChunk_ = rowsPerChunk ? rowsPerChunk : 1;
        count_ = 0;
    }
    size_t Count() const { return count_; }
    size_t RowLength() const { return rowLength_; }

    uint8_t* Row(size_t i) { return chunks_[i / rowsPerChunk_].get() + (i % rowsPerChunk_) * rowLength_; }
    const uint8_t* Row(size_t i) const
    {
        return chunks_[i / rowsPerChunk_].get() + (i % rowsPerChunk_) * rowLength_;
    }

    // The slot after the last row; it becomes a row only by Commit(), so a failed fetch leaves
    // nothing behind.
    uint8_t* Next()
    {
        if (count_ == chunks_.size() * rowsPerChunk_)
            chunks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(rowsPerChunk_ * rowLength_));
        return Row(count_);
    }
    void Commit() { ++count_; }

    size_t BytesReserved() const { return chunks_.size() * rowsPerChunk_ * rowLength_; }

private:
    std::vector<std::unique_ptr<uint8_t[]>> chunks_;
    size_t rowLength_ = 0;
    size_t rowsPerChunk_ = 1000;
    size_t count_ = 0;
};

} // namespace db
