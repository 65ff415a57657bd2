// The program's own operator new and delete: small blocks come from free
// lists by size, because the default mode builds and frees a tree of sheets
// for every request, a few dozen small blocks each time. The tool runs on one
// thread; blocks are never handed back to the system, and a list holds no
// more than the largest number of its blocks that were in use at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t Grain = 16;    // every block is a multiple of this
constexpr std::size_t Classes = 33;  // blocks up to 512 bytes come from lists
constexpr std::size_t Header = 16;   // the size class, kept before the block

struct FreeBlock {
    FreeBlock* Next;
};
FreeBlock* FreeLists[Classes];

void* Allocate(std::size_t size) {
    if (size > SIZE_MAX / 2)  // so that the sums below cannot wrap
        return nullptr;
    const std::size_t blockClass = (size + Grain - 1) / Grain;
    if (blockClass > 0 && blockClass < Classes) {
        if (FreeBlock* block = FreeLists[blockClass]) {
            FreeLists[blockClass] = block->Next;
            return block;
        }
    }
    const std::size_t bytes = blockClass < Classes ? blockClass * Grain : size;
    auto* raw = static_cast<unsigned char*>(std::malloc(Header + (bytes == 0 ? Grain : bytes)));
    if (raw == nullptr)
        return nullptr;
    *reinterpret_cast<std::size_t*>(raw) = blockClass < Classes ? blockClass : 0;
    return raw + Header;
}

void Release(void* block) noexcept {
    if (block == nullptr)
        return;
    auto* raw = static_cast<unsigned char*>(block) - Header;
    const std::size_t blockClass = *reinterpret_cast<std::size_t*>(raw);
    if (blockClass > 0 && blockClass < Classes) {
        auto* free = static_cast<FreeBlock*>(block);
        free->Next = FreeLists[blockClass];
        FreeLists[blockClass] = free;
        return;
    }
    std::free(raw);
}

void* AllocateOrThrow(std::size_t size) {
    void* block = Allocate(size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* block) noexcept {
    Release(block);
}
void operator delete[](void* block) noexcept {
    Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    Release(block);
}
