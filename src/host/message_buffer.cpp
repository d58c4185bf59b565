/*
 * Unread bytes sit in [begin_, end_) of one heap block: prepare makes room behind them, commit
 * makes written bytes readable, and consume drops bytes from the front.
 */
#include "host/message_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace pellory {

MessageBuffer::mutable_buffers_type MessageBuffer::prepare(std::size_t n) {
  if (n > kMaxSize - size()) throw std::length_error("message buffer overflow");
  // Sliding the unread bytes to the front can free enough room without growing: with capacity_
  // 4096, begin_ 3000 and end_ 4000, a request for 500 fits once end_ is 1000.
  if (capacity_ - end_ < n && begin_ > 0) {
    std::memmove(bytes_.get(), bytes_.get() + begin_, size());
    end_ -= begin_;
    begin_ = 0;
  }
  if (capacity_ - end_ < n) {
    std::size_t wanted = std::max({end_ + n, capacity_ * 2, std::size_t{4096}});
    void* grown = std::realloc(bytes_.get(), wanted);
    if (grown == nullptr) throw std::bad_alloc();
    (void)bytes_.release();  // realloc took ownership of the old block
    bytes_.reset(static_cast<char*>(grown));
    capacity_ = wanted;
  }
  prepared_ = n;
  return {bytes_.get() + end_, n};
}

void MessageBuffer::commit(std::size_t n) {
  end_ += std::min(n, prepared_);
  prepared_ = 0;
}

void MessageBuffer::consume(std::size_t n) {
  begin_ += std::min(n, size());
  if (begin_ == end_) begin_ = end_ = 0;
}

void MessageBuffer::release() {
  bytes_.reset();
  capacity_ = begin_ = end_ = prepared_ = 0;
}

}  // namespace pellory
