"""SheetPick for QGIS: a Processing provider that finds the topographic map
sheets for the features of any layer."""


def classFactory(iface):
    from .plugin import SheetPickPlugin
    return SheetPickPlugin(iface)
