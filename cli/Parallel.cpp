/*
 * Reads lines into parts, lets a pool of threads name them in whatever order they finish, and
 * writes the results from the calling thread in input order. Each part sits in a slot shared by
 * two queues: workers take from `waiting`, while the writer waits for the front of `inOrder`. One
 * mutex guards the queues, the end flag and the Done flags. The first error met in input order
 * stops reading and writing, and is rethrown once the threads are joined.
 */
#include "Parallel.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace cli {

namespace {

// Lines a part: enough that handing one over costs little beside naming it.
constexpr size_t PartLines = 8192;
constexpr size_t LargeFile = size_t{32} << 20;

}  // namespace

unsigned ThreadsFor(unsigned asked, size_t size) {
    if (asked > 0)
        return asked;
    if (size < LargeFile)
        return 1;
    // The standard lets this return 0 when the number of cores is unknown.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

void NameInParallel(LineSource& source, unsigned threads,
                    const std::function<PartNamer()>& makeNamer, std::string_view joint,
                    OutputFile& out, const std::function<void(const LinePart&)>& written) {
    struct Slot {
        std::unique_ptr<LinePart> Part;
        bool Done = false;
        std::exception_ptr Error;  // what naming it threw (out of memory)
    };
    std::mutex lock;
    std::condition_variable work, done;
    std::deque<std::shared_ptr<Slot>> waiting, inOrder;  // to name; to write, in input order
    bool ended = false;

    std::vector<std::thread> pool;
    pool.reserve(threads);
    // The capture calls makeNamer on this thread, so namers are made one after another and each
    // worker owns its own.
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, namer = makeNamer()] {
            while (true) {
                std::shared_ptr<Slot> slot;
                {
                    std::unique_lock<std::mutex> hold(lock);
                    work.wait(hold, [&] { return ended || !waiting.empty(); });
                    // An empty queue here means the end was announced; parts still waiting at that
                    // time are named first.
                    if (waiting.empty())
                        return;
                    slot = waiting.front();
                    waiting.pop_front();
                }
                try {
                    namer(*slot->Part);
                } catch (...) {
                    // An exception leaving a thread's function would end the program, so it
                    // travels to the writer in the slot.
                    slot->Error = std::current_exception();
                }
                {
                    std::lock_guard<std::mutex> hold(lock);
                    slot->Done = true;
                }
                done.notify_all();
            }
        });

    bool wrote = false;
    std::exception_ptr error;
    // Writes the oldest part once it is named.
    const auto writeOldest = [&] {
        std::shared_ptr<Slot> slot;
        {
            std::unique_lock<std::mutex> hold(lock);
            done.wait(hold, [&] { return inOrder.front()->Done; });
            slot = inOrder.front();
            inOrder.pop_front();
        }
        if (slot->Error || error) {  // nothing written after it
            if (!error)
                error = slot->Error;
            return;
        }
        LinePart& part = *slot->Part;
        // A part without text adds no joint: texts A, empty and B come out as A, joint, B.
        if (!part.Text.empty()) {
            if (wrote)
                out.Text.append(joint);
            wrote = true;
            out.Text.append(part.Text);
            out.Written();
        }
        if (!part.Aside.empty())
            out.PutAside(part.Aside);
        written(part);
    };

    std::string_view line;
    bool tooLong = false;
    size_t number = 0;
    bool more = true;
    while (more && !error) {
        auto part = std::make_unique<LinePart>();
        part->FirstLine = number + 1;
        size_t count = 0;
        // The count is tested first: with a full part, Next would take a line that no part
        // receives.
        while (count < PartLines && (more = source.Next(line, tooLong))) {
            if (tooLong)
                part->TooLong.push_back(count);
            part->Lines.append(line);
            part->Lines += '\n';
            ++count;
        }
        number += count;
        // After exactly 8192 lines the second round reads nothing and must not queue an empty
        // part.
        if (count == 0)
            break;
        auto slot = std::make_shared<Slot>();
        slot->Part = std::move(part);
        {
            std::lock_guard<std::mutex> hold(lock);
            waiting.push_back(slot);
            inOrder.push_back(slot);
        }
        work.notify_one();
        // A few parts a thread ahead at most: memory stays bounded.
        while (inOrder.size() > 3 * size_t{threads})
            writeOldest();
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        ended = true;
    }
    work.notify_all();
    while (!inOrder.empty())
        writeOldest();
    for (auto& thread : pool)
        thread.join();
    if (error)
        std::rethrow_exception(error);
}

}  // namespace cli
