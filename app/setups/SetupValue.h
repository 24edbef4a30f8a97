#pragma once
// The typed values of a set-up file and the message fields the scripting
// protocol carries them in. In the file a value is an object of one member
// naming its type: {"int32": 5}, {"int64": 5}, {"float": 0.5},
// {"bool": true}, {"string": "text"}, a file as
// {"file": {"path": "/shows/a.mov", "relative": "a.mov"}} (as given, and
// relative to the set-up's folder), or a message as
// {"message": [{"name": "clips", "values": [ ...values... ]}]}.

#include <string>

#include <Message.h>
#include <nlohmann/json.hpp>

// The values of `field` in `message` as one typed value: the first for a
// plain field, all of them in a message for a field of messages. False for a
// type a set-up does not keep. Files are made relative to `setupFolder`.
bool setup_value_of(const BMessage& message, const char* field, const std::string& setupFolder,
                    nlohmann::ordered_json* value);

// Adds `value` to `message` as `field`. A file is taken where it was given
// if it is there, else relative to `setupFolder`. False with why for a value
// this version does not read; `message` may then hold part of it.
bool add_setup_value(const nlohmann::ordered_json& value, const std::string& setupFolder,
                     BMessage* message, const char* field, std::string* why);
