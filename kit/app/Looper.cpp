/*
 * Runs a message loop whose state lives in a shared LooperState, so that it can outlast the
 * BLooper object. Senders put messages in a bounded queue; Loop takes them out one at a time,
 * takes the looper lock, and DispatchOne runs filters, resolves specifiers and calls the handler.
 * Queue, lock, handler list and start-up each have their own mutex. Quitting closes the queue and
 * the lock for newcomers, then the loop thread or the thread that called Quit deletes the looper.
 * A registry maps live loopers to their state and threads to their loopers.
 */
#include "Looper.h"

#include <algorithm>
#include <map>

#include "AppDefs.h"
#include "Message.h"
#include "MessageFilter.h"
#include "private/LooperPrivate.h"
#include "private/MessagePrivate.h"
#include "ScriptReplies.h"

namespace kit_private
{

namespace
{

// One mutex guards both maps. The weak pointers let a looper be looked up without keeping its
// state alive.
struct LooperRegistry {
    std::mutex mutex;
    std::map<const BLooper*, std::weak_ptr<LooperState>> alive;
    std::map<thread_id, BLooper*> byThread;
};

// Never destroyed: looper threads may still run while the process exits.
LooperRegistry& registry()
{
    static LooperRegistry* instance = new LooperRegistry;
    return *instance;
}

// Filters may skip the message or send it to another handler of the same looper.
bool run_filters(std::vector<BMessageFilter*> filters, BMessage* message, BHandler** target,
                 BLooper* looper)
{
    // The list was passed by value, so a filter that changes the looper's or handler's list does
    // not disturb this pass.
    for (BMessageFilter* filter : filters) {
        if (!filter->Matches(message))
            continue;
        filter_result result = filter->Hook() != nullptr ? filter->Hook()(message, target, filter)
                                                         : filter->Filter(message, target);
        // A filter may redirect to another handler, but only within this looper; a null or foreign
        // target stops the message here.
        if (result == B_SKIP_MESSAGE || *target == nullptr || (*target)->Looper() != looper)
            return false;
    }
    return true;
}

} // namespace

thread_id current_thread_id()
{
    return find_thread(nullptr);
}

// A capacity of zero or less falls back to B_LOOPER_PORT_DEFAULT_CAPACITY, which is 200.
LooperState::LooperState(BLooper* looper, const char* name, int32 priority, int32 capacity)
    : name(name != nullptr ? name : ""), priority(priority),
      capacity(capacity > 0 ? static_cast<size_t>(capacity) : B_LOOPER_PORT_DEFAULT_CAPACITY),
      looper(looper)
{
}

LooperState::~LooperState()
{
    // Destroying a joinable std::thread ends the program, so a thread nobody joined is let go.
    if (thread.joinable())
        thread.detach();
}

// The message is moved from only when it is queued. On any error the caller still owns it, which
// forward_current_message relies on to send an error reply.
status_t LooperState::Enqueue(std::unique_ptr<BMessage>&& message, int32 token, bigtime_t timeout)
{
    MessageDelivery::Of(*message).targetToken = token;
    // Whoever holds the looper lock must not wait for room: the loop needs that lock to dispatch,
    // so the queue might never shrink. Such a caller gets B_WOULD_BLOCK at once.
    bool mayWait = timeout > 0 && !IsLockedByCaller();
    {
        std::unique_lock<std::mutex> lock(queueMutex);
        if (!accepting)
            return B_BAD_PORT_ID;
        if (queue.size() >= capacity) {
            if (!mayWait)
                return B_WOULD_BLOCK;
            bool room = wait_for(queueNotFull, lock, timeout,
                                 [this] { return !accepting || queue.size() < capacity; });
            // The wait also ends when the looper quits, so this is tested before the timeout.
            if (!accepting)
                return B_BAD_PORT_ID;
            if (!room)
                return B_TIMED_OUT;
        }
        queue.push_back(std::move(message));
    }
    queueNotEmpty.notify_one();
    return B_OK;
}

// Puts the message ahead of all others and ignores the capacity. If the queue is closed, the
// message is deleted on return.
void LooperState::EnqueueFirst(std::unique_ptr<BMessage> message)
{
    MessageDelivery::Of(*message).targetToken = kPreferredHandlerToken;
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        if (!accepting)
            return;
        queue.push_front(std::move(message));
    }
    queueNotEmpty.notify_one();
}

bool LooperState::Accepting() const
{
    std::lock_guard<std::mutex> guard(queueMutex);
    return accepting;
}

status_t LooperState::Lock(bigtime_t timeout)
{
    const std::thread::id me = std::this_thread::get_id();
    const thread_id myId = current_thread_id();
    std::unique_lock<std::mutex> lock(lockMutex);
    // Tested before lockDead, so a thread that already holds the lock can still nest it while the
    // looper quits.
    if (lockCount > 0 && owner == me) {
        lockCount++;
        return B_OK;
    }
    if (lockDead)
        return B_BAD_VALUE;
    // A timeout of zero or less only tries the lock, hence the different error code.
    if (!wait_for(lockReleased, lock, timeout, [this] { return lockDead || lockCount == 0; }))
        return timeout <= 0 ? B_WOULD_BLOCK : B_TIMED_OUT;
    if (lockDead)
        return B_BAD_VALUE;
    owner = me;
    ownerId = myId;
    lockCount = 1;
    return B_OK;
}

void LooperState::Unlock()
{
    {
        std::lock_guard<std::mutex> guard(lockMutex);
        // An unlock by a thread that does not hold the lock is ignored.
        if (lockCount == 0 || owner != std::this_thread::get_id())
            return;
        if (--lockCount > 0)
            return;
        owner = std::thread::id();
        ownerId = -1;
        // The last level is gone, so a later Run must not release the constructor's level a second
        // time.
        constructorLockHeld = false;
    }
    lockReleased.notify_all();
}

bool LooperState::IsLockedByCaller() const
{
    std::lock_guard<std::mutex> guard(lockMutex);
    return lockCount > 0 && owner == std::this_thread::get_id();
}

// Gives back the one level taken by the constructor. If the builder locked once more, the count
// goes from 2 to 1 and the lock stays held until its own Unlock. The flag makes a second call do
// nothing.
void LooperState::ReleaseConstructorLock()
{
    {
        std::lock_guard<std::mutex> guard(lockMutex);
        if (!constructorLockHeld)
            return;
        constructorLockHeld = false;
        if (--lockCount > 0)
            return;
        owner = std::thread::id();
        ownerId = -1;
    }
    lockReleased.notify_all();
}

bool LooperState::HasHandler(int32 token) const
{
    return FindHandler(token) != nullptr;
}

BHandler* LooperState::FindHandler(int32 token) const
{
    std::lock_guard<std::mutex> guard(handlersMutex);
    // The destructor clears looper, after which no token resolves.
    if (looper == nullptr)
        return nullptr;
    // This token means the preferred handler or, if none is set, the looper itself.
    if (token == kPreferredHandlerToken)
        return preferred != nullptr ? preferred : looper;
    for (BHandler* handler : handlers)
        if (handler->Token() == token)
            return handler;
    return nullptr;
}

BLooper* LooperState::Looper() const
{
    std::lock_guard<std::mutex> guard(handlersMutex);
    return looper;
}

// Wakes everyone who could be waiting: the loop for a message, senders for room, and other threads
// for the lock. Each flag is set under the mutex its waiters test it with, so no wake-up is lost.
// A thread that holds the lock keeps it; only new holders are refused.
void LooperState::RequestQuit()
{
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        accepting = false;
        quitting = true;
    }
    queueNotEmpty.notify_all();
    queueNotFull.notify_all();
    {
        std::lock_guard<std::mutex> guard(lockMutex);
        lockDead = true;
    }
    lockReleased.notify_all();
}

bool LooperState::QuitRequested() const
{
    std::lock_guard<std::mutex> guard(queueMutex);
    return quitting;
}

bool LooperState::IsLoopThread() const
{
    std::lock_guard<std::mutex> guard(startMutex);
    return running && loopThread == std::this_thread::get_id();
}

void LooperState::RegisterThread(thread_id id)
{
    std::lock_guard<std::mutex> guard(registry().mutex);
    // Lets LooperForThread find the looper; Loop removes the entry when it ends.
    registry().byThread[id] = looper;
}

void LooperState::Loop()
{
    for (;;) {
        std::unique_ptr<BMessage> message;
        {
            std::unique_lock<std::mutex> lock(queueMutex);
            queueNotEmpty.wait(lock, [this] { return quitting || !queue.empty(); });
            // Quitting wins over queued messages; what is left is thrown away by Drain.
            if (quitting)
                break;
            message = std::move(queue.front());
            queue.pop_front();
        }
        // One message was taken, so one waiting sender can go on.
        queueNotFull.notify_one();
        // The lock is held for each dispatch, so other threads that lock the looper never run
        // beside a handler. It fails once the looper quits, and the message in hand is deleted.
        if (Lock(B_INFINITE_TIMEOUT) != B_OK)
            break;
        DispatchOne(std::move(message));
        bool quit = QuitRequested();
        // A quitting looper draws nothing more.
        if (!quit)
            looper->DispatchFinished();
        Unlock();
        if (quit)
            break;
    }
    {
        // Must come before the looper may be deleted, or the map would hold a dangling pointer.
        std::lock_guard<std::mutex> guard(registry().mutex);
        registry().byThread.erase(threadId);
    }
    Drain();
    bool deleteHere;
    {
        std::lock_guard<std::mutex> guard(startMutex);
        // True only when Quit was called on this thread. Otherwise the thread that called Quit
        // joins this one and deletes the looper itself.
        deleteHere = deleteOnQuit && quitOnLoopThread;
    }
    if (deleteHere)
        delete looper;
}

void LooperState::DispatchOne(std::unique_ptr<BMessage> message)
{
    const MessageDelivery* delivery = MessageDelivery::Find(*message);
    // The token is looked up at dispatch time, so a handler removed since the message was queued
    // is simply not found and the message is dropped.
    BHandler* handler =
        FindHandler(delivery != nullptr ? delivery->targetToken : kPreferredHandlerToken);
    currentMessage = message.get();
    currentDetached = false;
    // Common filters run first and may change the handler; the second call then uses the filters
    // of the handler they chose.
    if (handler != nullptr && run_filters(commonFilters, message.get(), &handler, looper) &&
        run_filters(handler->fFilters, message.get(), &handler, looper)) {
        if (message->HasSpecifiers())
            handler = ResolveSpecifiers(message.get(), handler);
        if (handler != nullptr)
            looper->DispatchMessage(message.get(), handler);
    }
    currentMessage = nullptr;
    // Ownership has passed to whoever detached the message, and it may already be deleted, so it
    // must not be deleted here.
    if (currentDetached)
        message.release();
}

// Walks the specifier stack until a handler should receive the message. For example, if a handler
// lowers the current index from 1 to 0 and returns itself, the loop asks it again; if it returns
// itself with the index unchanged, it gets the message. Null means that the request was answered
// or sent elsewhere.
BHandler* LooperState::ResolveSpecifiers(BMessage* message, BHandler* handler)
{
    // Each step pops a specifier or moves to another handler; a resolver
    // that does neither for ever is a bug, stopped here.
    constexpr int32 kMaxSteps = 256;
    for (int32 step = 0; step < kMaxSteps; step++) {
        int32 index = -1;
        BMessage specifier;
        int32 form = 0;
        const char* property = nullptr;
        if (message->GetCurrentSpecifier(&index, &specifier, &form, &property) != B_OK)
            return handler;
        BHandler* next = handler->ResolveSpecifier(message, index, &specifier, form,
                                                   property != nullptr ? property : "");
        if (next == nullptr)
            return nullptr;
        // Handlers of another looper must run on that looper's thread, so the message is queued
        // there instead of being resolved further here.
        if (next->Looper() != looper) {
            forward_current_message(looper, message, BMessenger(next));
            return nullptr;
        }
        int32 after = -1;
        message->GetCurrentSpecifier(&after);
        if (next == handler && after == index)
            return handler;
        handler = next;
    }
    reply_script_error(message, B_BAD_SCRIPT_SYNTAX, "the specifiers could not be resolved");
    return nullptr;
}

void LooperState::Drain()
{
    // Declared outside the locked block, so the messages are deleted after queueMutex is released
    // and their destructors cannot block on it.
    std::deque<std::unique_ptr<BMessage>> pending;
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        pending.swap(queue);
    }
    queueNotFull.notify_all();
}

// Checks the target first to tell a closed looper (B_BAD_PORT_ID) from a missing handler
// (B_BAD_HANDLER). On failure the message stays with the caller.
status_t deliver(const BMessenger& target, std::unique_ptr<BMessage>&& message, bigtime_t timeout)
{
    std::shared_ptr<LooperState> state = LooperState::Of(target);
    if (!state || !state->Accepting())
        return B_BAD_PORT_ID;
    int32 token = LooperState::TokenOf(target);
    if (!state->HasHandler(token))
        return B_BAD_HANDLER;
    return state->Enqueue(std::move(message), token, timeout);
}

void forward_current_message(BLooper* looper, BMessage* message, const BMessenger& target)
{
    std::shared_ptr<LooperState> state = LooperState::Of(looper);
    if (state->currentMessage != message) {
        reply_script_error(message, B_BAD_VALUE, "only the message being handled can be sent on");
        return;
    }
    // Ownership is given up before queueing, because the other looper may handle and delete the
    // message at once. DispatchOne then sees currentDetached and leaves it alone.
    state->currentMessage = nullptr;
    state->currentDetached = true;
    // The queue owns it from here; what it refuses is answered and deleted.
    std::unique_ptr<BMessage> owned(message);
    // Timeout 0, since this runs in the middle of a dispatch and must not wait on another looper.
    status_t status = deliver(target, std::move(owned), 0);
    if (status == B_OK)
        return;
    reply_script_error(owned.get(), status,
                       status == B_WOULD_BLOCK ? "the window is too busy to answer"
                                               : "the handler is gone");
}

// The pointer serves only as a map key and is not followed, so it may belong to a looper that is
// already deleted. On true the caller holds the lock and must release it.
bool lock_looper_if_alive(BLooper* looper, bigtime_t timeout)
{
    std::shared_ptr<LooperState> state;
    {
        std::lock_guard<std::mutex> guard(registry().mutex);
        auto it = registry().alive.find(looper);
        if (it == registry().alive.end())
            return false;
        state = it->second.lock();
    }
    // The registry mutex is already released here, so a long wait for the lock does not hold up
    // other loopers.
    if (!state || state->Lock(timeout) != B_OK)
        return false;
    // The looper may have been destroyed while this thread waited.
    if (state->Looper() != looper) {
        state->Unlock();
        return false;
    }
    return true;
}

} // namespace kit_private

using kit_private::LooperState;
using kit_private::MessageDelivery;

BLooper::BLooper(const char* name, int32 priority, int32 portCapacity)
    : BHandler(name), fState(std::make_shared<LooperState>(this, name, priority, portCapacity))
{
    // The looper is its own first handler, so messages can be addressed to it by token like any
    // other.
    fState->handlers.push_back(this);
    SetLooper(this);
    // A new looper belongs to the thread that builds it until Run.
    fState->Lock(B_INFINITE_TIMEOUT);
    fState->constructorLockHeld = true;
    std::lock_guard<std::mutex> guard(kit_private::registry().mutex);
    kit_private::registry().alive[this] = fState;
}

BLooper::~BLooper()
{
    // Keeps the state alive until the end of the destructor, whoever else lets go of it.
    std::shared_ptr<LooperState> s = fState;
    s->RequestQuit();
    if (s->thread.joinable()) {
        // A thread cannot join itself, and the looper is deleted on its own thread when it quits
        // from there.
        if (s->thread.get_id() == std::this_thread::get_id())
            s->thread.detach();
        else
            s->thread.join();
    }
    {
        std::lock_guard<std::mutex> guard(kit_private::registry().mutex);
        kit_private::registry().alive.erase(this);
    }
    s->Drain();
    std::vector<BHandler*> handlers;
    {
        std::lock_guard<std::mutex> guard(s->handlersMutex);
        // Swapped out so that SetLooper runs without handlersMutex held. Handlers are detached,
        // not deleted, and the looper itself is among them; common filters, in contrast, are owned
        // and deleted below.
        handlers.swap(s->handlers);
        s->preferred = nullptr;
        s->looper = nullptr;
    }
    for (BHandler* handler : handlers) {
        handler->SetLooper(nullptr);
        if (handler->NextHandler() == this)
            handler->SetNextHandler(nullptr);
    }
    for (BMessageFilter* filter : s->commonFilters)
        delete filter;
    s->commonFilters.clear();
}

thread_id BLooper::Run()
{
    std::shared_ptr<LooperState> s = fState;
    thread_id id;
    {
        std::unique_lock<std::mutex> lock(s->startMutex);
        // A second call starts nothing and returns the id of the first thread.
        if (s->running)
            return s->threadId;
        s->running = true;
        // The thread holds its own shared pointer, so the state stays valid even after Loop
        // deletes the looper.
        s->thread = std::thread([s] {
            // Named and prioritised like a spawned thread, so find_thread finds it.
            thread_id id = kit_private::current_thread_id();
            if (!s->name.empty())
                rename_thread(id, s->name.c_str());
            if (s->priority != B_NORMAL_PRIORITY)
                set_thread_priority(id, s->priority);
            s->RegisterThread(id);
            {
                std::lock_guard<std::mutex> guard(s->startMutex);
                s->loopThread = std::this_thread::get_id();
                s->threadId = id;
                s->threadStarted = true;
            }
            s->started.notify_all();
            s->Loop();
        });
        // Waiting releases startMutex, which the new thread needs to publish its id.
        s->started.wait(lock, [&s] { return s->threadStarted; });
        id = s->threadId;
    }
    // Until this point the loop cannot take the lock, so messages posted before Run are not
    // dispatched until the looper is released here.
    s->ReleaseConstructorLock();
    return id;
}

void BLooper::RunOnCurrentThread()
{
    std::shared_ptr<LooperState> s = fState;
    {
        std::lock_guard<std::mutex> guard(s->startMutex);
        if (s->running)
            return;
        s->running = true;
        // The caller owns the object in this mode, so neither Loop nor Quit deletes it. The call
        // returns when the loop has ended.
        s->deleteOnQuit = false;
        s->loopThread = std::this_thread::get_id();
        s->threadId = kit_private::current_thread_id();
        s->threadStarted = true;
    }
    s->RegisterThread(s->threadId);
    s->ReleaseConstructorLock();
    s->Loop();
}

void BLooper::Quit()
{
    std::shared_ptr<LooperState> s = fState;
    // On the loop thread a handler may still be running, so this only marks the end; Loop deletes
    // the looper after the dispatch returns.
    if (s->IsLoopThread()) {
        {
            std::lock_guard<std::mutex> guard(s->startMutex);
            s->quitOnLoopThread = true;
        }
        s->RequestQuit();
        return;
    }
    // Failure means that the looper is already quitting, and that path finishes the job.
    if (!s->IsLockedByCaller() && s->Lock(B_INFINITE_TIMEOUT) != B_OK)
        return;
    bool running;
    bool deleteOnQuit;
    {
        std::lock_guard<std::mutex> guard(s->startMutex);
        running = s->running;
        deleteOnQuit = s->deleteOnQuit;
    }
    s->RequestQuit();
    if (!running || deleteOnQuit) {
        // We hold the lock, so the loop is not dispatching: it ends at once.
        if (s->thread.joinable())
            s->thread.join();
        // Also reached when Run was never called; then there is no thread to join.
        delete this;
    }
}

bool BLooper::QuitRequested()
{
    return true;
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
    // Only a quit request addressed to the looper itself is handled here; a QuitRequested that
    // returns false keeps the loop running. Sent to another handler, it is an ordinary message.
    if (message->what == B_QUIT_REQUESTED && handler == this) {
        if (QuitRequested())
            Quit();
        return;
    }
    handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
    BHandler::MessageReceived(message);
}

void BLooper::DispatchFinished() {}

status_t BLooper::PostMessage(uint32 command)
{
    BMessage message(command);
    return PostMessage(&message, this);
}

status_t BLooper::PostMessage(BMessage* message)
{
    // Names the looper explicitly, so the message goes to it even when a preferred handler is set;
    // a null handler in the longer form selects the preferred one.
    return PostMessage(message, this);
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
    BMessage message(command);
    return PostMessage(&message, handler, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    int32 token = kit_private::kPreferredHandlerToken;
    if (handler != nullptr) {
        if (handler->Looper() != this)
            return B_MISMATCHED_VALUES;
        token = handler->Token();
    }
    // The queue gets a copy, so the caller keeps its message.
    auto copy = std::make_unique<BMessage>(*message);
    MessageDelivery::Prepare(*copy, replyTo != nullptr ? BMessenger(replyTo) : BMessenger(),
                             nullptr, false);
    // Held until Enqueue returns: the message may make the looper quit and
    // go before Enqueue has woken it.
    std::shared_ptr<LooperState> state = fState;
    // With timeout 0 a full queue returns B_WOULD_BLOCK.
    return state->Enqueue(std::move(copy), token, 0);
}

bool BLooper::Lock()
{
    return fState->Lock(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
    return fState->Lock(timeout);
}

void BLooper::Unlock()
{
    fState->Unlock();
}

bool BLooper::IsLocked() const
{
    return fState->IsLockedByCaller();
}

thread_id BLooper::LockingThread() const
{
    std::lock_guard<std::mutex> guard(fState->lockMutex);
    return fState->ownerId;
}

int32 BLooper::CountLocks() const
{
    std::lock_guard<std::mutex> guard(fState->lockMutex);
    return fState->lockCount;
}

thread_id BLooper::Thread() const
{
    std::lock_guard<std::mutex> guard(fState->startMutex);
    return fState->threadStarted ? fState->threadId : -1;
}

BMessage* BLooper::CurrentMessage() const
{
    return fState->currentMessage;
}

bool BLooper::IsMessageWaiting() const
{
    std::lock_guard<std::mutex> guard(fState->queueMutex);
    return !fState->queue.empty();
}

// Hands the message to the caller, who must delete it. A second call during the same dispatch
// returns null.
BMessage* BLooper::DetachCurrentMessage()
{
    BMessage* message = fState->currentMessage;
    if (message != nullptr) {
        fState->currentDetached = true;
        fState->currentMessage = nullptr;
    }
    return message;
}

void BLooper::AddHandler(BHandler* handler)
{
    // A handler belongs to one looper at a time, so it must be removed before it can be added
    // elsewhere.
    if (handler == nullptr || handler->Looper() != nullptr)
        return;
    {
        std::lock_guard<std::mutex> guard(fState->handlersMutex);
        fState->handlers.push_back(handler);
    }
    handler->SetLooper(this);
    // A successor chosen by the caller is kept; otherwise unhandled messages fall through to the
    // looper.
    if (handler->NextHandler() == nullptr)
        handler->SetNextHandler(this);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
    if (handler == nullptr || handler == this || handler->Looper() != this)
        return false;
    {
        std::lock_guard<std::mutex> guard(fState->handlersMutex);
        auto& handlers = fState->handlers;
        handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
        // Otherwise FindHandler would go on returning a handler that has left and may be deleted.
        if (fState->preferred == handler)
            fState->preferred = nullptr;
    }
    handler->SetLooper(nullptr);
    if (handler->NextHandler() == this)
        handler->SetNextHandler(nullptr);
    return true;
}

int32 BLooper::CountHandlers() const
{
    std::lock_guard<std::mutex> guard(fState->handlersMutex);
    return static_cast<int32>(fState->handlers.size());
}

BHandler* BLooper::HandlerAt(int32 index) const
{
    std::lock_guard<std::mutex> guard(fState->handlersMutex);
    if (index < 0 || static_cast<size_t>(index) >= fState->handlers.size())
        return nullptr;
    return fState->handlers[index];
}

int32 BLooper::IndexOf(BHandler* handler) const
{
    std::lock_guard<std::mutex> guard(fState->handlersMutex);
    auto& handlers = fState->handlers;
    auto it = std::find(handlers.begin(), handlers.end(), handler);
    return it == handlers.end() ? -1 : static_cast<int32>(it - handlers.begin());
}

BHandler* BLooper::PreferredHandler() const
{
    std::lock_guard<std::mutex> guard(fState->handlersMutex);
    // Null when none is set, although dispatch then uses the looper itself.
    return fState->preferred;
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
    if (handler != nullptr && handler->Looper() != this)
        return;
    std::lock_guard<std::mutex> guard(fState->handlersMutex);
    fState->preferred = handler;
}

void BLooper::AddCommonFilter(BMessageFilter* filter)
{
    if (filter == nullptr || filter->Looper() != nullptr)
        return;
    // Marks the filter as taken, so the check above refuses it a second time. The looper now owns
    // it until RemoveCommonFilter returns it to the caller.
    filter->SetLooper(this);
    fState->commonFilters.push_back(filter);
}

bool BLooper::RemoveCommonFilter(BMessageFilter* filter)
{
    auto& filters = fState->commonFilters;
    auto it = std::find(filters.begin(), filters.end(), filter);
    if (it == filters.end())
        return false;
    filters.erase(it);
    filter->SetLooper(nullptr);
    return true;
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
    std::lock_guard<std::mutex> guard(kit_private::registry().mutex);
    auto it = kit_private::registry().byThread.find(thread);
    // Null for a thread that runs no loop, or whose loop has ended.
    return it == kit_private::registry().byThread.end() ? nullptr : it->second;
}
