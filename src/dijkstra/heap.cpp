#include "dijkstra/heap.h"

// The general heap is compiled once here; typed heaps instantiate the template themselves.
template class TBinaryHeap<THeap, void*>;
