// node_blocks.cpp - the store of the nodes' blocks (Node::Block): what the action
// runner reads and writes every frame, out of the node.
//
// Blocks are 32 bytes, 32-aligned (never across two cache lines), in chunks of 4096
// that are kept for the process and never move: a node holds a pointer to its
// block. A new block is the chunk's next one, so nodes made one after another lie
// side by side and a frame's clocks, which run in the order their actions were run,
// stream through their blocks. A node's end gives its block to a free list, which
// the next node takes from first: a scene torn down and the next one built reuse
// the same chunks.
//
// Under AddressSanitizer each block comes from the ordinary heap instead, so that
// a node used after it was freed is still caught.
#include "engine/node.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ENG_NODE_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENG_NODE_BLOCKS 0
#endif
#endif
#ifndef ENG_NODE_BLOCKS
#define ENG_NODE_BLOCKS 1
#endif

namespace eng {

namespace {
class BlockStore {
public:
    static constexpr size_t kBlock = 32, kChunk = 4096;

    static BlockStore& instance() {
        static BlockStore* store = new BlockStore;  // never freed: nodes may outlive static teardown
        return *store;
    }

    void* take() {
        std::lock_guard lock(mutex_);  // nodes are the game thread's, but a lock costs nothing next to making one
        if (Free* f = free_) {
            free_ = f->next;
            return f;
        }
        if (left_ == 0) {
            chunks_.push_back(std::make_unique<Slot[]>(kChunk));
            next_ = chunks_.back().get();
            left_ = kChunk;
        }
        --left_;
        return next_++;
    }
    void give(void* p) {
        std::lock_guard lock(mutex_);
        free_ = new (p) Free{free_};
    }

private:
    struct alignas(kBlock) Slot {
        std::byte bytes[kBlock];
    };
    struct Free {
        Free* next;
    };
    std::mutex mutex_;
    Free* free_ = nullptr;
    std::vector<std::unique_ptr<Slot[]>> chunks_;
    Slot* next_ = nullptr;
    size_t left_ = 0;
};
}  // namespace

Node::Block* Node::takeBlock() {
    static_assert(sizeof(Block) <= BlockStore::kBlock && alignof(Block) <= BlockStore::kBlock);
    if constexpr (ENG_NODE_BLOCKS) return new (BlockStore::instance().take()) Block;
    return new Block;
}

void Node::giveBlock(Block* b) {
    if constexpr (ENG_NODE_BLOCKS) {
        b->~Block();
        BlockStore::instance().give(b);
    } else {
        delete b;
    }
}

}  // namespace eng
