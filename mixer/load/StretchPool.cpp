#include "StretchPool.h"

#include <new>
#include <thread>

#include "FileView.h"
#include "ThreadStart.h"

namespace mixcore {

StretchPool::StretchPool(const WaveSource& source, const ConvertFormat& format,
                         int64_t claimedFrames, PassBudget& budget)
    : source_(source), format_(format), claimedFrames_(claimedFrames), budget_(budget) {}

void StretchPool::Run(const StretchPlan& plan, SNDFILE* file) {
  const std::vector<Stretch>& stretches = plan.Stretches();
  parts_ = std::vector<SampleChunks>(stretches.size());
  results_.assign(stretches.size(), PassResult::Done);
  if (plan.Workers() <= 1) {
    // Memory running out here reaches the caller, which says so.
    results_[0] =
        StretchConverter(file, format_, stretches[0], claimedFrames_, budget_, parts_[0]).Run();
    return;
  }
  next_ = 0;
  // Reserved first, so that keeping a started worker never throws and
  // every worker started is joined.
  std::vector<std::thread> threads;
  threads.reserve(plan.Workers());
  for (unsigned w = 0; w < plan.Workers(); ++w) {
    std::thread worker;
    if (!StartThread(ThreadSite::LoadWorker, worker, [this, &plan] { Work(plan); })) break;
    threads.push_back(std::move(worker));
  }
  // Short of threads, the load goes on with those it has and this one.
  if (threads.size() < plan.Workers()) Work(plan);
  for (std::thread& thread : threads) thread.join();
}

// One worker: takes the next stretch not yet taken, until none is left.
void StretchPool::Work(const StretchPlan& plan) {
  const std::vector<Stretch>& stretches = plan.Stretches();
  FileView view(source_);
  SF_INFO info{};
  SndfilePtr reader;
  PassResult refused = PassResult::Failed;
  try {
    reader = view.Open(info);
  } catch (const std::bad_alloc&) {
    refused = PassResult::NoMemory;
  }
  for (unsigned k = next_++; k < stretches.size(); k = next_++) {
    try {
      results_[k] = reader ? StretchConverter(reader.get(), format_, stretches[k], claimedFrames_,
                                              budget_, parts_[k])
                                 .Run()
                           : refused;
    } catch (const std::bad_alloc&) {
      results_[k] = PassResult::NoMemory;
    }
  }
}

}  // namespace mixcore
