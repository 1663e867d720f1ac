tarvo_module(sample-plugin FILE SamplePlugin.dll FOLDERS dashboard/plugin)
add_dependencies(PluginsTest sample-plugin)
