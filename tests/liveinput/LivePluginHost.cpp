/*
 * Runs a plug-in record against one looper that holds two recording handlers, with the frame loop
 * on its own thread. The destructor asks the loop to exit, joins the thread and only then frees
 * the record, as the loop uses it until it returns.
 */
#include "LivePluginHost.h"

#include "Messenger.h"
#include "StreamSender.h"

LivePluginHost::LivePluginHost()
{
    fSink = new BLooper("sink");
    fPipeline = new RecordingHandler("pipeline", &pipelineLog);
    fWindow = new RecordingHandler("window", &windowLog);
    fSink->Lock();
    fSink->AddHandler(fPipeline);
    fSink->AddHandler(fWindow);
    fSink->Unlock();
    fSink->Run();
    tc_source_args args{new BMessenger(fPipeline, fSink), new BMessenger(fWindow, fSink), 1};
    record = static_cast<tc_source_plugin*>(live_input_instantiate(&args));
    data = static_cast<live_input_private*>(record->data);
    fRunner = std::thread([this] { record->run(record); });
}

LivePluginHost::~LivePluginHost()
{
    record->exit(record);
    fRunner.join();
    record->free(record);
    delete record;
    // The handlers leave the looper before Quit() ends it, so they belong to none when deleted
    // below.
    if (fSink->Lock()) {
        fSink->RemoveHandler(fPipeline);
        fSink->RemoveHandler(fWindow);
        fSink->Quit();
    }
    delete fPipeline;
    delete fWindow;
}

int LivePluginHost::ShownNumber()
{
    record->lock(record);
    int number = live_test::ReadNumber(record->getFrame(record));
    record->unlock(record);
    return number;
}
