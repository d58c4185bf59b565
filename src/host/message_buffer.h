#pragma once
// A growable buffer for whole WebSocket messages. It grows with realloc, which moves a large
// block by remapping its pages instead of copying them, so a file sent as one 64 MiB message is
// not copied again at every doubling on its way in.

#include <cstddef>
#include <cstdlib>
#include <memory>

#include <boost/asio/buffer.hpp>

namespace pellory {

class MessageBuffer {
 public:
  using const_buffers_type = boost::asio::const_buffer;
  using mutable_buffers_type = boost::asio::mutable_buffer;

  std::size_t size() const { return end_ - begin_; }
  std::size_t max_size() const { return kMaxSize; }
  std::size_t capacity() const { return capacity_; }
  const_buffers_type data() const { return {bytes_.get() + begin_, size()}; }
  mutable_buffers_type data() { return {bytes_.get() + begin_, size()}; }

  // Throws std::length_error past max_size and std::bad_alloc when memory runs out, as the
  // stream expects of a dynamic buffer.
  mutable_buffers_type prepare(std::size_t n);
  void commit(std::size_t n);
  void consume(std::size_t n);
  // Gives the memory back (after a huge message) and starts empty.
  void release();

 private:
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  static constexpr std::size_t kMaxSize = std::size_t{1} << 40;

  std::unique_ptr<char, Free> bytes_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::size_t prepared_ = 0;
};

}  // namespace pellory
