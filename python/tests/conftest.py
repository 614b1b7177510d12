from hypothesis import settings

# No example database: the tests write nothing beside the sources or the build.
settings.register_profile("edgekit", database=None)
settings.load_profile("edgekit")
