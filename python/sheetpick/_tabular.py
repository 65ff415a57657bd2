"""Coordinates as data tools hold them, for sheet_of: pandas Series (nullable
``Float64`` with ``pd.NA`` included), NumPy masked arrays, 0-d arrays and
missing scalars (None, ``pd.NA``, ``np.ma.masked``) are read as float arrays
with NaN where a value is missing, and the names are given back in the same
kind of container: a Series with the input's index, a masked array with the
missing points masked, an array of the input's shape.

Nothing here decides a sheet: the names come from the core unchanged.
"""

import re
from typing import Any, List, Optional, Tuple

import numpy as np

# The name of a Series of sheets unless name= says otherwise.
SERIES_NAME = "sheet"


def _pandas() -> Any:
    try:
        import pandas
    except ImportError:
        return None
    return pandas


def is_series(value: Any) -> bool:
    pd = _pandas()
    return pd is not None and isinstance(value, pd.Series)


def is_missing_scalar(value: Any) -> bool:
    """None, pd.NA, pd.NaT or np.ma.masked: a value that is not there."""
    if value is None or value is np.ma.masked:
        return True
    pd = _pandas()
    return pd is not None and (value is pd.NA or value is pd.NaT)


class Source:
    """The coordinates of one sheet_of call, read into float arrays, with
    what is needed to give the answer back in their kind of container."""

    def __init__(self, values: List[Any]) -> None:
        self.series = next((v for v in values if is_series(v)), None)
        self.masked = any(isinstance(v, np.ma.MaskedArray) and v is not np.ma.masked
                          for v in values)
        # Plain numbers in (not 0-d arrays): a plain answer out.
        self.scalar = all(v is np.ma.masked or
                          (np.ndim(v) == 0 and not isinstance(v, np.ndarray)) for v in values)
        self.values = [self._floats(v) for v in values]

    def _floats(self, value: Any) -> Any:
        pd = _pandas()
        if pd is not None and isinstance(value, pd.DataFrame):
            raise TypeError("a DataFrame holds both coordinates; give its columns apart, as "
                            "sheet_of(df[\"lat\"], df[\"lon\"], ...)")
        from ._geometry import refuse_non_numbers
        if not is_missing_scalar(value):
            refuse_non_numbers(value)
        if is_series(value):
            if self.series is not None and not value.index.equals(self.series.index):
                raise ValueError("the coordinate Series have different indexes; align them "
                                 "first (lat, lon = lat.align(lon))")
            try:
                return value.to_numpy(dtype=np.float64, na_value=np.nan)
            except (TypeError, ValueError) as e:
                raise TypeError("coordinates must be numbers: %s" % e) from None
        if is_missing_scalar(value):
            return np.nan
        if isinstance(value, np.ma.MaskedArray):
            return np.ma.filled(value.astype(np.float64), np.nan)
        if isinstance(value, (list, tuple)) and any(is_missing_scalar(v) for v in value):
            return [np.nan if is_missing_scalar(v) else v for v in value]
        return value

    def shape(self) -> Tuple[int, ...]:
        return np.broadcast_shapes(*(np.shape(v) for v in self.values))

    def give_back(self, names: np.ndarray, name: Optional[str], categorical: bool) -> Any:
        """The names in the container the coordinates came in; a Series is
        named ``name`` (default "sheet"), and holds None for a missing point
        whatever the dtype asked."""
        names = names.reshape(self.shape())
        if categorical and names.ndim != 1:
            raise ValueError("categorical=True gives a 1-D Categorical; the coordinates have "
                             "the shape %s (ravel them first, or leave categorical out)"
                             % (names.shape,))
        if self.series is not None:
            pd = _pandas()
            if names.ndim != 1:
                raise ValueError("a Series of coordinates gives one sheet per row")
            if names.dtype.kind == "U":  # pandas keeps no fixed-width strings
                names = np.where(names == "", None, names.astype(object))
            values = pd.Categorical(names) if categorical else names
            return pd.Series(values, index=self.series.index,
                             name=SERIES_NAME if name is None else name)
        if categorical:
            pd = _pandas()
            if pd is None:
                raise ImportError("categorical=True needs pandas (python3-pandas)")
            return pd.Categorical(names)
        if self.masked:
            missing = np.array([v is None or v == "" for v in names.ravel()], dtype=bool)
            return np.ma.MaskedArray(names, mask=missing.reshape(names.shape))
        return names

    def give_back_codes(self, codes: np.ndarray, categories: np.ndarray,
                        name: Optional[str]) -> Any:
        """As give_back(names, name, True) for the names categories[codes]
        (-1 for none), the categories distinct and sorted."""
        codes = codes.reshape(self.shape())
        if codes.ndim != 1:
            raise ValueError("categorical=True gives a 1-D Categorical; the coordinates have "
                             "the shape %s (ravel them first, or leave categorical out)"
                             % (codes.shape,))
        pd = _pandas()
        if pd is None:
            raise ImportError("categorical=True needs pandas (python3-pandas)")
        values = _categorical(pd, codes, categories)
        if self.series is not None:
            return pd.Series(values, index=self.series.index,
                             name=SERIES_NAME if name is None else name)
        return values

    def labelled(self, text: str) -> str:
        """A message of the core, which counts positions ("at index 2"),
        with the Series' own label of that row ("at label 12 (row 2)")."""
        if self.series is None:
            return text

        def label(found: Any) -> str:
            row = int(found.group(1))
            if row >= len(self.series.index):
                return found.group(0)
            return " at label %r (row %d)" % (self.series.index[row], row)
        return re.sub(r" at index (\d+)\b", label, text)

    def give_back_reasons(self, reasons: np.ndarray) -> Any:
        reasons = reasons.reshape(self.shape())
        if self.series is not None:
            reasons = np.array([None if r is None else self.labelled(r) for r in reasons],
                               dtype=object)
            return _pandas().Series(reasons, index=self.series.index, name="reason")
        return reasons


def _categorical(pd: Any, codes: np.ndarray, categories: np.ndarray) -> Any:
    """A Categorical of codes into categories already known to be distinct
    and sorted. pandas checks the categories by hashing them all, even on
    its fast paths, which costs more than the naming itself over the globe;
    where its internals allow, the Categorical is made without that check."""
    index = pd.Index(categories, dtype=object)
    try:
        from pandas.core.dtypes.cast import coerce_indexer_dtype
        dtype = pd.CategoricalDtype._from_fastpath(index, False)
        return pd.Categorical._simple_new(coerce_indexer_dtype(codes, index), dtype)
    except (AttributeError, ImportError, TypeError, ValueError):
        return pd.Categorical.from_codes(codes, categories=index)
