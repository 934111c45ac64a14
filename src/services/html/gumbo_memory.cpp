#include "services/html/gumbo_memory.h"

#include <cstdlib>
#include <new>

namespace quorvane {

GumboMemory::~GumboMemory() {
    while (newest_ != nullptr) {
        Header* const previous = newest_->previous;
        std::free(newest_);
        newest_ = previous;
    }
}

void* GumboMemory::allocate(void* memory, std::size_t size) {
    auto* self = static_cast<GumboMemory*>(memory);
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (header == nullptr) {
        throw std::bad_alloc();
    }
    header->previous = self->newest_;
    header->next = nullptr;
    if (self->newest_ != nullptr) {
        self->newest_->next = header;
    }
    self->newest_ = header;
    return header + 1;
}

void GumboMemory::deallocate(void* memory, void* block) {
    if (block == nullptr) {
        return;
    }
    auto* self = static_cast<GumboMemory*>(memory);
    Header* const header = static_cast<Header*>(block) - 1;
    if (header->previous != nullptr) {
        header->previous->next = header->next;
    }
    if (header->next != nullptr) {
        header->next->previous = header->previous;
    } else {
        self->newest_ = header->previous;
    }
    std::free(header);
}

}  // namespace quorvane
