// The pie: slices from the first Y column, labels in two columns with leader lines (as many as
// the plot's height holds), and a row of toggle buttons below it that scrolls in its own area.

import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { Cell, Pie, PieChart, ResponsiveContainer, Tooltip } from 'recharts';
import { labelPlaces, pieRadius, shownPie, sliceLabel, type LabelPlace, type Slice } from './pie.ts';
import { colorAt } from './seriesColors.ts';

interface Props {
  slices: Slice[];
  hidden: readonly string[];
  colors: readonly string[];
  onToggle(name: string): void;
}

const MARGIN = { top: 28, bottom: 28, left: 180, right: 180 };
const LABEL_GAP = 78;
const LEADER_STEP = 18;
// Room kept between a label's baseline and the plot's top or bottom edge.
const LABEL_EDGE = 10;

interface LabelProps {
  cx?: number;
  cy?: number;
  index?: number;
}

export function PieView({ slices, hidden, colors, onToggle }: Props) {
  const { t, i18n } = useTranslation();
  const shown = useMemo(() => shownPie(slices, new Set(hidden)), [slices, hidden]);
  const radius = pieRadius(shown.slices.length);
  // Places depend on the plot's height (labels that do not fit are left to the tooltip); recharts
  // hands it over as the centre, so they are computed per centre height.
  const placesByHeight = useMemo(() => {
    const byHeight = new Map<number, Map<number, LabelPlace>>();
    return (cy: number) => {
      let places = byHeight.get(cy);
      if (!places) {
        const fitting = labelPlaces(
          shown.slices.map((slice) => slice.share),
          cy - LABEL_EDGE,
        );
        places = new Map(fitting.map((place) => [place.index, place]));
        byHeight.set(cy, places);
      }
      return places;
    };
  }, [shown]);

  const renderLabel = ({ cx = 0, cy = 0, index = 0 }: LabelProps) => {
    const place = placesByHeight(cy).get(index);
    const slice = shown.slices[index];
    if (!place || !slice) return null;
    const radians = (place.angle * Math.PI) / 180;
    const edge = { x: cx + radius * Math.cos(radians), y: cy - radius * Math.sin(radians) };
    const bend = { x: cx + (radius + LEADER_STEP) * Math.cos(radians), y: cy - (radius + LEADER_STEP) * Math.sin(radians) };
    const right = place.side === 'right';
    const x = cx + (right ? 1 : -1) * (radius + LABEL_GAP);
    const y = cy + place.offset;
    return (
      <g className="chart-pie-label">
        <polyline points={`${edge.x},${edge.y} ${bend.x},${bend.y} ${x},${y}`} fill="none" stroke={colorAt(colors, slice.colorIndex)} />
        <text x={x + (right ? 4 : -4)} y={y} dy={4} fontSize={12} textAnchor={right ? 'start' : 'end'} fill="currentColor">
          {sliceLabel(slice, shown.total, i18n.language)}
        </text>
      </g>
    );
  };

  return (
    <div className="chart-canvas" data-testid="chart-canvas" data-kind="pie">
      <div className="chart-plot">
        <ResponsiveContainer width="100%" height="100%">
          <PieChart margin={MARGIN}>
            <Pie
              data={shown.slices}
              dataKey="value"
              nameKey="name"
              cx="50%"
              cy="50%"
              startAngle={90}
              endAngle={-270}
              outerRadius={radius}
              isAnimationActive={false}
              label={renderLabel}
              labelLine={false}
            >
              {shown.slices.map((slice) => (
                <Cell key={slice.name} fill={colorAt(colors, slice.colorIndex)} />
              ))}
            </Pie>
            <Tooltip />
          </PieChart>
        </ResponsiveContainer>
      </div>
      <div className="chart-legend center pie-legend" data-testid="chart-pie-legend">
        {slices.map((slice) => {
          const off = hidden.includes(slice.name);
          return (
            <button
              key={slice.name}
              type="button"
              className={`chart-legend-item${off ? ' off' : ''}`}
              title={off ? t('chart.show', { name: slice.name }) : t('chart.hide', { name: slice.name })}
              onClick={() => onToggle(slice.name)}
            >
              <span className="chart-swatch" style={{ background: off ? 'var(--text-subtle)' : colorAt(colors, slice.colorIndex) }} />
              {slice.name}
            </button>
          );
        })}
      </div>
    </div>
  );
}
